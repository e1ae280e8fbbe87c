"""The bus the package has open now. The bench and the bus both ask for it,
so it lives here, below them: bus.py imports bench.py, and neither imports
the other's module to find it."""

from __future__ import annotations

from typing import Any, Optional, Protocol


class OpenBus(Protocol):
    """What the rest of the package needs of an open bus."""

    _native: Any  # the native bus its calls go to (_native.BusSession)

    @property
    def closed(self) -> bool: ...

    def close(self) -> None: ...


_current: Optional[OpenBus] = None


def current_bus() -> Optional[OpenBus]:
    """The bus open now, or None."""
    return _current


def set_current_bus(bus: Optional[OpenBus]) -> None:
    """Records the bus just opened, or None once it is closed."""
    global _current
    _current = bus
