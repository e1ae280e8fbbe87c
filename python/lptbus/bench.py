"""The virtual bench: ports, adapter, bus, expanders, devices and display,
simulated at the level of register bits and wire levels."""

from __future__ import annotations

import os
import re
import threading
from dataclasses import dataclass
from types import TracebackType
from typing import Iterable, Mapping, Optional, Sequence, Union

from . import _native, _session
from .errors import Error

__all__ = ["Bench", "Transaction", "active_bench"]

DeviceParameters = Mapping[str, Union[int, float, str]]
DeviceAddresses = Union[int, Sequence[int], Mapping[int, DeviceParameters]]

_CLASSIC_EXPANDER_BASE = _native.PCF8574A_ADDRESS  # the PCF8574A at sub-address 0
_CLASSIC_EXPANDER_COUNT = _native.EXPANDER_SUB_ADDRESSES

_active: list["Bench"] = []  # at most one
_active_lock = threading.Lock()


def _bus_open() -> bool:
    return _session.current_bus() is not None


def _close_bus() -> None:
    bus = _session.current_bus()
    if bus is not None:
        bus.close()


# Each fault by its name here, and the bench's word for it, from the bench's
# own table of options (the one the tool and LPTBUS_BENCH read); a number
# with its range.
_OPTIONS = {python: (name, kind, lowest, highest)
            for name, kind, group, lowest, highest, _default, python in _native.bench_options()
            if python and group == _native.BENCH_OPTION_FAULT}
_FLAG_FAULTS = {python: row[0] for python, row in _OPTIONS.items() if row[1] == _native.BENCH_OPTION_SWITCH}
_NUMBER_FAULTS = {python: row for python, row in _OPTIONS.items() if row[1] == _native.BENCH_OPTION_NUMBER}
_EXPANDER_FAULTS = {python: row[0] for python, row in _OPTIONS.items() if row[1] == _native.BENCH_OPTION_LIST}
_FAULT_NAMES = list(_OPTIONS)
_ACCESS_NS = next(row for row in _native.bench_options() if row[0] == "--access-ns")

_DEVICE_NAME = re.compile(r"[A-Za-z0-9_]+")


def _quote(word: str) -> str:
    """The word as the bench library reads it back whole: in single quotes
    when it holds a space or a quote, a single quote given double-quoted."""
    if word and not re.search(r"[\s'\"]", word):
        return word
    return "'" + word.replace("'", "'\"'\"'") + "'"


def _whole_number(name: str, value: object, lowest: int = 0, highest: Optional[int] = None) -> int:
    if isinstance(value, bool) or not isinstance(value, int) or value < lowest \
            or (highest is not None and value > highest):
        upto = f" to {highest}" if highest is not None else ""
        raise ValueError(f"{name} takes a whole number from {lowest}{upto}, not {value!r}")
    return value


def _sub_addresses(name: str, values: Iterable[int]) -> list[int]:
    result = []
    for sub_address in values:
        if isinstance(sub_address, bool) or not isinstance(sub_address, int) \
                or not 0 <= sub_address < _CLASSIC_EXPANDER_COUNT:
            raise ValueError(f"{name}: sub-addresses run from 0 to 7, not {sub_address!r}")
        result.append(sub_address)
    return result


def _fault_words(faults: Mapping[str, object]) -> list[str]:
    """The faults by name, as the bench library's words."""
    words: list[str] = []
    for name, value in faults.items():
        if name in _FLAG_FAULTS:
            if not isinstance(value, bool):
                raise ValueError(f"{name} takes True or False, not {value!r}")
            if value:
                words.append(_FLAG_FAULTS[name])
        elif name in _NUMBER_FAULTS:
            word, _kind, lowest, highest = _NUMBER_FAULTS[name]
            words += [word, str(_whole_number(name, value, lowest, highest))]
        elif name in _EXPANDER_FAULTS:
            listed = _sub_addresses(name, value)  # type: ignore[arg-type]
            if listed:
                words += [_EXPANDER_FAULTS[name], ",".join(map(str, listed))]
        else:
            raise ValueError(f"no bench fault called '{name}'; the faults are {', '.join(_FAULT_NAMES)}")
    return words


def _parameter_words(name: str, parameters: DeviceParameters) -> str:
    """A device's parameters as the bench library's ":name=value" suffix."""
    text = ""
    for key, value in parameters.items():
        if not isinstance(key, str) or not _DEVICE_NAME.fullmatch(key):
            raise ValueError(f"{name}: {key!r} is no parameter name")
        if isinstance(value, bool) or not isinstance(value, (int, float, str)) \
                or re.search(r"[\s:'\"]", str(value)):
            raise ValueError(f"{name}: parameter {key} takes a number or a word, not {value!r}")
        text += f":{key}={value}"
    return text


def _device_words(devices: Mapping[str, DeviceAddresses]) -> list[str]:
    words: list[str] = []
    for name, addresses in devices.items():
        if not isinstance(name, str) or not _DEVICE_NAME.fullmatch(name):
            raise ValueError(f"no bench device called {name!r}")
        if isinstance(addresses, Mapping):
            fitted = list(addresses.items())
        else:
            fitted = [(address, {}) for address in ([addresses] if isinstance(addresses, int) else addresses)]
        for address, parameters in fitted:
            if isinstance(address, bool) or not isinstance(address, int) or not 0 <= address <= 0x7F:
                raise ValueError(f"{name}: {address!r} is not a 7-bit address 0x00-0x7F")
            words += ["--device", f"{name}@{address:#04x}{_parameter_words(name, parameters)}"]
    return words


def active_bench() -> Optional["Bench"]:
    """The bench entered last and not yet left, or None."""
    with _active_lock:
        return _active[-1] if _active else None


@dataclass(frozen=True)
class Transaction:
    """One message on the bus, as the bench's bus monitor decoded it.

    A transaction that continues with a repeated START shows as two, the
    second with ``repeated_start`` set.
    """

    address: int
    """The 7-bit address."""
    read: bool
    """True for a read (R/W bit 1)."""
    data: bytes
    """The data bytes after the address, written or read."""
    acks: tuple[bool, ...]
    """One per byte, the address first: True for ACK, False for NACK."""
    repeated_start: bool = False
    """It began with a repeated START."""
    stopped: bool = False
    """A STOP ended it (a failed classic write is left open)."""

    @property
    def acknowledged(self) -> bool:
        """Every byte, the address included, was acknowledged (the last
        byte of a read is NACKed by the master and does not count)."""
        checked = self.acks[:-1] if self.read and self.data else self.acks
        return all(checked)


def _transactions(events: Iterable[tuple[str, int, int]]) -> list[Transaction]:
    result: list[Transaction] = []
    current: Optional[dict] = None

    def close(stopped: bool) -> None:
        nonlocal current
        if current is not None:
            result.append(Transaction(current["address"], current["read"], bytes(current["data"]),
                                      tuple(current["acks"]), current["repeated"], stopped))
        current = None

    repeated = False
    for kind, byte, _time in events:
        if kind in ("start", "repeated_start"):
            close(False)
            repeated = kind == "repeated_start"
        elif kind in ("address_write", "address_read"):
            close(False)
            current = {"address": byte >> 1, "read": kind == "address_read", "data": [], "acks": [],
                       "repeated": repeated}
        elif kind in ("data_write", "data_read") and current is not None:
            current["data"].append(byte)
        elif kind in ("ack", "nack") and current is not None:
            current["acks"].append(kind == "ack")
        elif kind == "stop":
            close(True)
    close(False)
    return result


class _Trace:
    """A VCD recording in progress; closing it (or leaving the ``with``
    block, or the bench) finishes the file."""

    def __init__(self, bench: "Bench", path: str) -> None:
        self._bench = bench
        self.path = path

    def close(self) -> None:
        """Stops recording and puts the file in place; an OSError when a
        write failed."""
        self._bench._handle.stop_trace()

    def __enter__(self) -> "_Trace":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()


class Bench:
    """A virtual bench for the library to run on, in place of a real port.

    Use it as a context manager: inside the ``with`` block the library talks
    to the bench, and :func:`lptbus.open` opens the bus on it::

        with lptbus.Bench(expanders=[0, 3], devices={"pcf8574": 0x20}) as bench:
            with lptbus.open() as bus:
                bus.expander(3).write(0xA5)

    Or open a bus of its own on it, without a ``with`` block: the bench is
    then not the active one, and several benches work at once::

        left, right = lptbus.Bench(), lptbus.Bench(expanders=[0, 1])
        with lptbus.open(bench=left) as a, lptbus.open(bench=right) as b:
            a.expander(0).write(0x0F)
            b.expander(1).write(0xF0)

    expanders
        Sub-addresses 0-7 of the classic PCF8574A expanders (0x38 + sub-address).
    devices
        More devices by their name in the bench's registry
        (:meth:`device_types`), each at a 7-bit address or a list of them,
        or a mapping of addresses to the device's parameters, e.g.
        ``{"lm75": {0x48: {"temp": 23.5}}}``.
    faults
        Faults to inject by name (:meth:`fault_names`), e.g.
        ``{"scl_stuck_low": True}``, ``{"scl_stretch_ns": 50_000}``,
        ``{"absent_expanders": [3]}``.
    geometry
        The display's glass, one the library's display driver knows:
        8, 16, 20, 24 or 40 columns on 1 or 2 rows, or 16 or 20 on 4,
        e.g. "16x2" (the default) or "20x4".
    display, display_address, display_wiring
        Whether a display module is fitted, on the pins of the expander at
        which 7-bit address (0x38, the classic board, unless told), wired
        "classic" or "backpack". That expander is fitted with it: the
        classic one at its sub-address, or a PCF8574 at 0x20-0x27 unless
        ``devices`` names one there, e.g.
        ``Bench(display_address=0x27, display_wiring="backpack")``.
    access_ns
        Simulated time of one port access.
    force
        Write the bench's files (:meth:`trace`) where a symbolic link at their
        path points; without it such a link is refused, as the ``lptbus``
        tool refuses it without ``--force``.
    """

    def __init__(self, expanders: Iterable[int] = (0,),
                 devices: Optional[Mapping[str, DeviceAddresses]] = None,
                 faults: Optional[Mapping[str, object]] = None, *,
                 geometry: str = "16x2", display: bool = True,
                 display_address: int = _CLASSIC_EXPANDER_BASE, display_wiring: str = "classic",
                 access_ns: int = 1000, force: bool = False) -> None:
        words: list[str] = []
        listed = _sub_addresses("expanders", expanders)
        if listed:
            words += ["--expanders", ",".join(map(str, listed))]
        words += _device_words(devices or {})
        words += _fault_words(faults or {})
        if display:
            # The bench fits the display's expander: the classic one at its
            # sub-address, or a PCF8574 unless devices put something there.
            words += ["--lcd", f"{_whole_number('display_address', display_address):#04x}:{display_wiring}"]
        else:
            words.append("--no-lcd")
        _name, _kind, _group, lowest, highest, *_ = _ACCESS_NS
        words += ["--geometry", geometry, "--access-ns", str(_whole_number("access_ns", access_ns, lowest, highest))]
        if force:
            words.append("--force")
        self._handle = _native.BenchHandle(" ".join(map(_quote, words)))
        self._display = display
        self._own_bus: Optional[_session.OpenBus] = None  # lptbus.open(bench=self)

    @staticmethod
    def device_types() -> list[tuple[str, str, int, int]]:
        """The devices a bench can fit: (name, description, lowest address, highest address)."""
        return _native.device_types()

    @staticmethod
    def fault_names() -> list[str]:
        """The names the ``faults`` argument takes."""
        return list(_FAULT_NAMES)

    def __enter__(self) -> "Bench":
        with _active_lock:
            if _active:
                raise Error("a bench is already active: one at a time")
            if _bus_open():
                raise Error("close the bus on the real port before a bench takes over")
            if self._own_bus is not None and not self._own_bus.closed:
                raise Error("this bench has a bus of its own open (lptbus.open(bench=...)): close it first")
            self._handle.attach()
            _active.append(self)
        return self

    def __exit__(self, exc_type: Optional[type], exc: Optional[BaseException],
                 tb: Optional[TracebackType]) -> None:
        self.close()

    def close(self) -> None:
        """Closes a bus still open on the bench and hands the library back
        to whatever it ran on before; any trace is finished."""
        if self._own_bus is not None:
            self._own_bus.close()
        with _active_lock:
            if self not in _active:
                return
            _close_bus()
            _active.remove(self)
            try:
                self._handle.stop_trace()  # an OSError when the trace could not be written
            finally:
                self._handle.detach()

    @property
    def transactions(self) -> list[Transaction]:
        """The transactions the bus monitor decoded (the most recent 1000)."""
        return _transactions(self._handle.events())

    def clear_transactions(self) -> None:
        """Forgets the transactions decoded so far."""
        self._handle.clear_events()

    def trace(self, path: Union[str, "os.PathLike[str]"]) -> _Trace:
        """Records every signal into a VCD file from now on, until the
        returned trace is closed or the bench closes.

        The file rules are the ``lptbus`` tool's: a regular file is written
        under a temporary name beside it and put in place when the trace is
        closed, so a run that breaks off leaves the old file; a device or
        FIFO is written in place; a symbolic link is refused unless the bench
        was made with ``force=True``. A path that cannot be written, or a
        write that fails, is an OSError with the system's reason (from
        closing the trace, for a write that fails)."""
        path = os.fspath(path)
        self._handle.start_trace(path)
        return _Trace(self, path)

    def picture(self) -> str:
        """The display as a framed text picture, with a status line."""
        self._need_display()
        return self._handle.picture()

    def svg(self) -> str:
        """The display as an SVG image, dot by dot."""
        self._need_display()
        return self._handle.svg()

    @property
    def console(self) -> str:
        """Everything the library wrote to its console ("TimeOut busy" ...)."""
        return self._handle.console()

    def pins(self, address: int) -> int:
        """The pin levels of the PCF8574 at a 7-bit address (bit k = Pk)."""
        return self._handle.pins(address)

    def pull_low(self, address: int, mask: int) -> None:
        """Pulls the pins in mask low from outside (buttons); 0 lets them all go."""
        self._handle.set_pins_pulled(address, mask)

    def set_faults(self, **faults: object) -> None:
        """Replaces the faults in force, by name, e.g. ``set_faults(scl_stuck_low=True)``."""
        self._handle.set_faults(" ".join(map(_quote, _fault_words(faults))))

    @property
    def now_ns(self) -> int:
        """The bench's simulated time in nanoseconds."""
        return self._handle.now_ns()

    @property
    def accesses(self) -> int:
        """Port reads and writes so far."""
        return self._handle.accesses()

    def _need_display(self) -> None:
        if not self._display:
            raise Error("this bench has no display")
