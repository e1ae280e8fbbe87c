"""The native part of lptbus: the library and its virtual bench. Use the
package's public classes instead."""

from types import ModuleType
from typing import Union

classic: ModuleType  # the classic functions; typed in lptbus/classic.pyi

# The library's numbers, from its header (include/lptbus.h).
OK: int
ERROR_NO_DEVICE: int
ERROR_BUSY: int
ERROR_PERMISSION: int
ERROR_NO_PORT_IO: int
ERROR_NOT_X86: int
ERROR_ARGUMENT: int
ERROR_SYSTEM: int
ERROR_UNSUPPORTED: int
ERROR_NACK_ADDRESS: int
ERROR_NACK_DATA: int
ERROR_TIMEOUT: int
ERROR_NOT_OPEN: int
ERROR_SDA_HELD: int
SELECTORS: dict[int, int]  # init_iic's selector by port address; 0 searches
HIGHEST_ADDRESS: int
LONGEST_MESSAGE: int
I2C_POLL_MS: int
BENCH_OPTION_SWITCH: int
BENCH_OPTION_NUMBER: int
BENCH_OPTION_LIST: int
BENCH_OPTION_FAULT: int
PCF8574_ADDRESS: int
PCF8574A_ADDRESS: int
EXPANDER_SUB_ADDRESSES: int
BUS_FREE: int
BUS_FREED: int
BUS_SDA_HELD: int
BUS_SCL_HELD: int

def adapter_open(selector: int) -> int:
    """init_iic(selector) on whatever is attached; the port address, or 0."""
def port_open(base: int) -> tuple[int, str]:
    """Opens the real port at base (0: any standard one): (code, reason)."""
def port_close() -> None:
    """Closes the real port, if open."""
def set_clock_stretching(honoured: bool) -> None:
    """lptbus_set_clock_stretching: whether the master reads SCL back after a release."""
def clock_stretching() -> bool:
    """lptbus_get_clock_stretching, as a bool."""
def transfer(messages: list[tuple[int, Union[bytes, int]]], poll_ms: int = 0) -> tuple[int, int, int, list[bytes]]:
    """Messages as one transaction, tried again for up to poll_ms while the
    first address goes unanswered: (status, failed message, failed byte, bytes read)."""
def recover(selector: int) -> tuple[int, int, int, int, int]:
    """lptbus_i2c_recover(selector): (status, port, state, clocks, released)."""
def device_types() -> list[tuple[str, str, int, int]]:
    """The bench's device registry: (name, description, lowest, highest)."""
def bench_options() -> list[tuple[str, int, int, int, int, str, str]]:
    """The bench's options: (name, kind, group, lowest, highest, default, Python keyword)."""

class BusSession:
    """A bus, its calls taking turns at its own lock: the default bus
    (default_bus), or one of its own on a bench. Methods return the
    library's codes."""
    def __init__(self) -> None: ...
    def open(self, bench: "BenchHandle", base: int) -> tuple[int, str]:
        """Opens a bus of its own on the bench at base (0 searches): (code, reason)."""
    def close(self) -> None:
        """Closes a bus of its own; nothing for the default bus."""
    def transfer(self, messages: list[tuple[int, Union[bytes, int]]],
                 poll_ms: int = 0) -> tuple[int, int, int, list[bytes]]:
        """As the module's transfer, on this bus."""
    def recover(self) -> tuple[int, int, int, int, int]:
        """lptbus_bus_recover: (status, port, state, clocks, released)."""
    def port(self) -> int:
        """The port the adapter answered at, or a negative code."""
    def set_delay(self, delay: int) -> int: ...
    def set_clock_stretching(self, honoured: bool) -> int: ...
    def clock_stretching(self) -> bool: ...

default_bus: BusSession  # the bus of the classic functions and of lptbus.open()

class BenchHandle:
    """A bench of the bench library (lptbus_bench.h)."""
    def __init__(self, options: str) -> None:
        """lptbus_bench_create's words; ValueError with its reason."""
    def attach(self) -> None: ...
    def detach(self) -> None: ...
    def events(self) -> list[tuple[str, int, int]]: ...
    def clear_events(self) -> None: ...
    def picture(self) -> str: ...
    def svg(self) -> str: ...
    def console(self) -> str: ...
    def pins(self, address: int) -> int: ...
    def set_pins_pulled(self, address: int, mask: int) -> None: ...
    def now_ns(self) -> int: ...
    def accesses(self) -> int: ...
    def set_faults(self, faults: str) -> None: ...
    def start_trace(self, path: str) -> None: ...
    def stop_trace(self) -> None: ...


class DisplayHandle:
    """A display on the driver lptbus_bus_lcd_*, on a bus: each method is one
    call of it, under the bus's lock, and returns its result code."""
    def __init__(self, bus: BusSession, address: int, wiring: str, columns: int, rows: int) -> None:
        """lptbus_lcd_setup; ValueError for an address, wiring or geometry it refuses."""
    def init(self) -> int: ...
    def clear(self) -> int: ...
    def home(self) -> int: ...
    def set_cursor(self, row: int, column: int) -> int: ...
    def write(self, text: bytes, row: int = -1, column: int = -1) -> int:
        """Raw character codes at row, column (-1: where the cursor is), code 0 included."""
    def read(self, row: int, column: int, count: int) -> tuple[int, bytes]:
        """(result code, the character codes read)."""
    def set_rom(self, rom: int) -> int:
        """lptbus_lcd_set_rom: 0 for A00, 1 for A02."""
    def print(self, text: bytes, row: int = -1, column: int = -1) -> tuple[int, int]:
        """UTF-8 text at row, column (-1: where the cursor is): (result
        code, characters shown as '?')."""
    def read_text(self, row: int, column: int, count: int) -> tuple[int, bytes]:
        """(result code, the characters read as UTF-8)."""
    def cursor(self, on: bool) -> int: ...
    def blink(self, on: bool) -> int: ...
    def display(self, on: bool) -> int: ...
    def scroll(self, right: bool) -> int: ...
    def entry(self, left_to_right: bool) -> int: ...
    def autoscroll(self, on: bool) -> int: ...
    def backlight(self, on: bool) -> int: ...
    def define_char(self, index: int, rows: list[int]) -> int: ...
    def address(self) -> int:
        """The address counter, 0-127, or a negative result code."""
