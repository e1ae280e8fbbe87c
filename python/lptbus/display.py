"""The HD44780 character display on a PCF8574 expander, driven by the
library's streamed display driver."""

from __future__ import annotations

import warnings
from typing import Any, Optional, Sequence, Union

from . import _native
from ._session import OpenBus
from .errors import ERROR_ARGUMENT, ERROR_TIMEOUT, OK, BusTimeout, Error, check

__all__ = ["Display"]

_CODES = "latin-1"  # raw character codes: one byte each
_DATA_BYTE = None  # the driver does not say which byte of its stream was refused
_ROMS = {"a00": 0, "a02": 1}  # LPTBUS_LCD_ROM_A00, _A02
_SURROGATES = ("\ud800", "\udfff")


def _geometry(geometry: str) -> tuple[int, int]:
    columns, _, rows = geometry.lower().partition("x")
    if not (columns.isdigit() and rows.isdigit()):
        raise ValueError(f"a geometry is columns x rows, such as '16x2', not {geometry!r}")
    return int(columns), int(rows)


class Display:
    """An HD44780 display in 4-bit mode on a PCF8574; get one from
    :meth:`Bus.display`.

    Each method is one turn on the bus, most of them one I2C transaction:
    no other thread's traffic lands inside it. Failures raise
    :class:`NoAcknowledge` (``index`` None for a refused data byte),
    :class:`BusTimeout` (also for a display whose busy flag stays set) or
    another :class:`lptbus.Error`; arguments outside the geometry raise
    ValueError.

    Text is Unicode, written as the codes of the display's character ROM:
    ``rom="a00"`` (Japanese, the usual one: ASCII but for ¥ at the
    backslash and → ← at the tilde and DEL, half-width katakana, ° as the
    ROM's sound mark, Greek letters and math signs) or ``rom="a02"``
    (European: Latin-1, Cyrillic and Greek capitals, arrows). Custom
    character n (0-7) is ``chr(0xE000 + n)``, and ``chr(n)`` in text too.
    A character the ROM lacks is shown as '?', and :meth:`print` warns with
    a :class:`UnicodeWarning` saying how many; make that an error with
    ``warnings.simplefilter("error", UnicodeWarning)``. :meth:`read` gives
    back what the glass shows. Raw codes: :meth:`print` takes ``bytes``
    too, and :meth:`read_codes` reads them.

    The driver remembers the expander's pins as it last wrote them. After
    writing the same expander by other means (:mod:`lptbus.classic`, an
    :class:`Expander`), call :meth:`init` again.
    """

    def __init__(self, bus: OpenBus, address: int, wiring: str = "classic", geometry: str = "16x2",
                 rom: str = "a00") -> None:
        columns, rows = _geometry(geometry)
        self._handle = _native.DisplayHandle(bus._native, address, wiring, columns, rows)
        self._rom = "a00"
        self.rom = rom
        self._bus = bus
        self.address = address
        """The 7-bit address of the expander the display hangs on."""
        self.wiring = wiring
        """How the display hangs on the expander's pins: "classic" or "backpack"."""
        self.columns = columns
        """Characters per row."""
        self.rows = rows
        """Rows of characters."""
        self._cursor = False
        self._blink = False
        self._visible = True
        self._backlight = True
        self._left_to_right = True
        self._autoscroll = False

    def init(self) -> None:
        """Initialises the display, whatever mode it was in: 4-bit, the
        geometry's lines, cleared, text shown, cursor and blink off, left to
        right, backlight on."""
        self._run("initialise the display", "init")
        self._cursor, self._blink, self._visible, self._backlight, self._left_to_right, self._autoscroll = (
            False, False, True, True, True, False)

    def clear(self) -> None:
        """Blanks the display and puts the cursor at row 0, column 0."""
        self._run("clear the display", "clear")

    def home(self) -> None:
        """Puts the cursor at row 0, column 0 and undoes any scrolling."""
        self._run("send the cursor home", "home")

    def set_cursor(self, row: int, col: int) -> None:
        """Moves the cursor to row, col within the geometry, both from 0.
        The row comes first, as everywhere in lptbus: Arduino's
        LiquidCrystal ``setCursor(col, row)`` takes the column first, so its
        ``setCursor(3, 1)`` is ``set_cursor(1, 3)`` here."""
        self._run(f"move to row {row}, column {col}", "set_cursor", row, col)

    @property
    def rom(self) -> str:
        """The display's character ROM, "a00" or "a02": set it to the one
        the display was made with."""
        return self._rom

    @rom.setter
    def rom(self, rom: str) -> None:
        if rom.lower() not in _ROMS:
            raise ValueError(f"no character ROM called {rom!r}: 'a00' or 'a02'")
        self._handle.set_rom(_ROMS[rom.lower()])
        self._rom = rom.lower()

    def print(self, text: Union[str, bytes], row: Optional[int] = None, col: Optional[int] = None) -> None:
        """Writes text at row/col (either one alone counts the other as 0),
        or where the cursor is when neither is given; ``bytes`` are raw
        character codes. Characters the ROM lacks are shown as '?', with a
        :class:`UnicodeWarning` that says how many.

        The text does not wrap: past a row's end it goes to display memory
        that is not shown.
        """
        at = () if row is None and col is None else (row or 0, col or 0)
        where = f" at row {row or 0}, column {col or 0}" if at else ""
        if at and min(at) < 0:
            # The native call takes a negative row for "at the cursor".
            raise ValueError(f"cannot write{where} on a {self.columns}x{self.rows} display")
        if isinstance(text, (bytes, bytearray)):
            self._run(f"write {bytes(text)!r}{where}", "write", bytes(text), *at)
            return
        # A lone surrogate (from an undecodable file name, say) is no
        # character: one '?' for each, counted with the library's.
        data = text.encode("utf-8", "replace")
        surrogates = sum(1 for c in text if _SURROGATES[0] <= c <= _SURROGATES[1])
        replaced: int = self._run(f"write {text!r}{where}", "print", data, *at) + surrogates
        if replaced:
            some = "1 character has" if replaced == 1 else f"{replaced} characters have"
            warnings.warn(f"{some} no glyph on this display's ROM ({self._rom.upper()}) and "
                          f"{'was' if replaced == 1 else 'were'} shown as '?'", UnicodeWarning, stacklevel=2)

    def read(self, row: int = 0, col: int = 0, count: Optional[int] = None) -> str:
        """Reads count characters from the display's memory from row/col on,
        by default to the row's end, as the glass shows them (U+FFFD for a
        code with no character); the cursor is left after them."""
        count = self._count(col, count)
        data: bytes = self._run(f"read {count} characters from row {row}, column {col}", "read_text",
                                row, col, count)
        return data.decode("utf-8")

    def read_codes(self, row: int = 0, col: int = 0, count: Optional[int] = None) -> bytes:
        """The same as :meth:`read`, as the raw character codes."""
        count = self._count(col, count)
        data: bytes = self._run(f"read {count} characters from row {row}, column {col}", "read", row, col, count)
        return data

    def _count(self, col: int, count: Optional[int]) -> int:
        return max(self.columns - col, 0) if count is None else count

    def scroll_left(self) -> None:
        """Shifts the whole display one position to the left."""
        self._run("scroll the display", "scroll", False)

    def scroll_right(self) -> None:
        """Shifts the whole display one position to the right."""
        self._run("scroll the display", "scroll", True)

    def define_char(self, index: int, rows: Sequence[int]) -> None:
        """Defines custom character ``index`` (0-7; printed as
        ``chr(0xE000 + index)``, read back as that):
        eight rows of five dots, top first, bit 4 the leftmost dot. The
        cursor stays where it was."""
        self._run(f"define custom character {index}", "define_char", index, list(rows))

    @property
    def address_counter(self) -> int:
        """The display's address counter (where the next character goes,
        0-127), read with the busy flag."""
        counter: int = self._run("read the address counter", "address")
        return counter

    @property
    def cursor(self) -> bool:
        """The underline cursor: set it to show or hide it."""
        return self._cursor

    @cursor.setter
    def cursor(self, on: bool) -> None:
        self._run("switch the cursor", "cursor", bool(on))
        self._cursor = bool(on)

    @property
    def blink(self) -> bool:
        """The blinking block cursor: set it to switch it on or off."""
        return self._blink

    @blink.setter
    def blink(self, on: bool) -> None:
        self._run("switch the blinking cursor", "blink", bool(on))
        self._blink = bool(on)

    @property
    def visible(self) -> bool:
        """Whether the text is shown: hiding it keeps the display's memory."""
        return self._visible

    @visible.setter
    def visible(self, on: bool) -> None:
        self._run("show or hide the text", "display", bool(on))
        self._visible = bool(on)

    @property
    def backlight(self) -> bool:
        """The backlight: set it to switch it on or off."""
        return self._backlight

    @backlight.setter
    def backlight(self, on: bool) -> None:
        self._run("switch the backlight", "backlight", bool(on))
        self._backlight = bool(on)

    @property
    def left_to_right(self) -> bool:
        """Which way text runs from the cursor: set False for right to left."""
        return self._left_to_right

    @left_to_right.setter
    def left_to_right(self, on: bool) -> None:
        self._run("set the text direction", "entry", bool(on))
        self._left_to_right = bool(on)

    @property
    def autoscroll(self) -> bool:
        """Whether each character written shifts the whole display one
        position against the text's direction: the cursor stays put on the
        glass and the text scrolls past it. Set it to switch; the direction
        stays as it was."""
        return self._autoscroll

    @autoscroll.setter
    def autoscroll(self, on: bool) -> None:
        self._run("switch autoscroll", "autoscroll", bool(on))
        self._autoscroll = bool(on)

    def _run(self, what: str, method: str, *args: object) -> Any:
        """Calls the handle's method; raises for its result code and
        returns what else it gave: the bytes of a read, the address counter."""
        if self._bus.closed:
            raise Error("the bus is closed")
        result = getattr(self._handle, method)(*args)
        if isinstance(result, tuple):
            status, value = result
        else:  # a result code, or a value that is never negative
            status, value = min(result, OK), result
        if status == ERROR_ARGUMENT:
            raise ValueError(f"cannot {what} on a {self.columns}x{self.rows} display")
        if status == ERROR_TIMEOUT:
            raise BusTimeout(f"cannot {what}: SCL was held low past the clock-stretch bound, "
                             "or the display's busy flag stayed set")
        check(status, self.address, _DATA_BYTE)
        return value

    def __repr__(self) -> str:
        return f"<Display 0x{self.address:02X} {self.wiring} {self.columns}x{self.rows} {self._rom.upper()}>"
