"""The HD44780 character display on a PCF8574 expander."""

from __future__ import annotations

from typing import TYPE_CHECKING, Optional

from . import _native
from .errors import Error

if TYPE_CHECKING:
    from .bus import Bus

__all__ = ["Display"]

_CLASSIC_ADDRESS = 0x38  # the classic wiring hangs on the expander at sub-address 0
_ROW_STARTS = (0x00, 0x40, 0x14, 0x54)  # DDRAM address of each row's first column
_DDRAM_SIZE = 0x80
_CLEAR_DISPLAY = 0x01
_ENCODING = "latin-1"  # one byte per character code


class Display:
    """An HD44780 display in 4-bit mode; get one from :meth:`Bus.display`.

    Each method is one turn on the bus: no other thread's traffic lands
    inside it. Failures raise :class:`lptbus.Error`.
    """

    def __init__(self, bus: "Bus", address: int = _CLASSIC_ADDRESS, wiring: str = "classic") -> None:
        if wiring != "classic" or address != _CLASSIC_ADDRESS:
            raise Error(f"the {wiring} wiring at 0x{address:02X} needs a newer lptbus library "
                        "(this one drives the classic wiring at 0x38 only)")
        self._bus = bus
        self.address = address
        """The 7-bit address of the expander the display hangs on."""
        self.wiring = wiring
        """How the display hangs on the expander's pins."""

    def init(self) -> None:
        """Initialises the display: 4-bit mode, two lines, cleared, cursor on, backlight on."""
        _native.classic.lcd_init()
        self._check_answer()

    def clear(self) -> None:
        """Clears the display and puts the cursor home."""
        self.instruction(_CLEAR_DISPLAY)

    def instruction(self, code: int) -> None:
        """Sends one HD44780 instruction byte."""
        if not 0 <= code <= 0xFF:
            raise ValueError(f"an instruction is a byte, not 0x{code:X}")
        if _native.classic.lcd_instr(code) == 0:
            raise Error(f"the display did not take instruction 0x{code:02X} (busy, or not acknowledged)")

    def print(self, text: str, row: Optional[int] = None, col: Optional[int] = None) -> None:
        """Writes text at row/col, or where the cursor is when neither is given.

        Characters are the display's codes 0-255, given as one Latin-1
        character each.
        """
        address = -1 if row is None and col is None else self._ddram(row or 0, col or 0)
        data = text.encode(_ENCODING)
        failed = _native.lcd_write(data, address)
        if failed == -2:
            raise Error(f"the display did not take the address 0x{address:02X} (busy, or not acknowledged)")
        if failed >= 0:
            raise Error(f"the display did not take character {failed} of {text!r} (busy, or not acknowledged)")

    def read(self, row: int = 0, col: int = 0, count: int = 1) -> str:
        """Reads count characters from the display's memory from row/col on."""
        if count < 0:
            raise ValueError("count must not be negative")
        return _native.lcd_read(self._ddram(row, col), count).decode(_ENCODING)

    @property
    def backlight(self) -> bool:
        """The backlight: set it to switch it on or off."""
        return _native.classic.get_lcd_BACKLIGHT() != 0

    @backlight.setter
    def backlight(self, on: bool) -> None:
        if _native.classic.lcd_backlight(1 if on else 0) == 0:
            raise Error("the display's expander did not acknowledge the backlight")

    @property
    def cursor(self) -> int:
        """The address counter: where the next character goes."""
        address = _native.classic.lcd_get_adress()
        if address < 0:
            raise Error("the display stayed busy")
        return address

    def _check_answer(self) -> None:
        if _native.classic.lcd_get_adress() < 0:
            raise Error("the display stayed busy")

    @staticmethod
    def _ddram(row: int, col: int) -> int:
        if not 0 <= row < len(_ROW_STARTS):
            raise ValueError(f"rows run from 0 to 3, not {row}")
        address = _ROW_STARTS[row] + col
        if col < 0 or address >= _DDRAM_SIZE:
            raise ValueError(f"column {col} is outside the display's memory")
        return address
