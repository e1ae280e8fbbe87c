"""The classic interface, one to one, for porting programs written against
it: the 35 functions under their own names, and the data objects
``lcd_BACKLIGHT``, ``lcd_ADRESS`` and ``lcd_STRING`` as attributes to read
and assign.

Functions that fill a pointer in C return a tuple here:
``_iic_rx_pcf8574(sub_address) -> (acknowledged, pins)``,
``lcd_rchar(address) -> (result, character or None)`` and
``lcd_read_str(count, address) -> (1, bytes)``. ``lcd_STRING`` is bytes.

They run on the active :class:`lptbus.Bench`, or on the bus that
:func:`lptbus.open` opened; with neither, the first call opens the real
port (raising :class:`lptbus.PortAccessError` when the system refuses it),
so that nothing runs on port instructions the process may not use.
"""

from __future__ import annotations

import sys
import types

from ._native import classic as _functions

__all__ = [
    "wait_port", "set_port_delay", "inp32", "out32", "get_status", "set_strobe", "io_enable",
    "io_disable", "byte_out", "byte_in",
    "init_iic", "iic_ok", "deinit_iic",
    "sda_high", "sda_low", "scl_high", "scl_low", "read_sda", "read_scl", "read_int",
    "iic_start", "iic_stop", "iic_send_byte", "iic_read_byte",
    "iic_tx_pcf8574", "_iic_rx_pcf8574", "iic_rx_pcf8574",
    "lcd_get_adress", "lcd_init", "lcd_instr", "lcd_wchar", "lcd_rchar", "lcd_write_str",
    "lcd_read_str", "lcd_backlight",
    "lcd_BACKLIGHT", "lcd_ADRESS", "lcd_STRING",
]

_FUNCTIONS = __all__[:35]
_DATA = __all__[35:]

for _name in _FUNCTIONS:
    globals()[_name] = getattr(_functions, _name)


def _data_object(name: str, doc: str) -> property:
    get = getattr(_functions, "get_" + name)
    put = getattr(_functions, "set_" + name)
    return property(lambda module: get(), lambda module, value: put(value), doc=doc)


class _ClassicModule(types.ModuleType):
    """The module, with the library's data objects as live attributes."""

    lcd_BACKLIGHT = _data_object("lcd_BACKLIGHT", "The backlight flag, 0 = off.")
    lcd_ADRESS = _data_object("lcd_ADRESS", "Set to 0 by lcd_init, otherwise left to the host.")
    lcd_STRING = _data_object("lcd_STRING", "The text of the last lcd_read_str (bytes).")


sys.modules[__name__].__class__ = _ClassicModule
