"""A Python program that drives the display through liblptbus with ctypes,
as an old program ported from Windows does. With a number of steps it
writes "step N" that many times, a fifth of a second apart."""
import ctypes
import sys
import time

CLEAR = 0x01

library = ctypes.CDLL(sys.argv[1])
library.lcd_write_str.argtypes = [ctypes.c_char_p]
library.lptbus_port_error.restype = ctypes.c_char_p
if library.lptbus_open_port(0) != 0:
    sys.exit(f"cannot open the port: {library.lptbus_port_error().decode()}")
if library.init_iic(0) == 0:
    sys.exit("no adapter")
library.lcd_init()
steps = int(sys.argv[2]) if len(sys.argv) > 2 else 0
for step in range(1, steps + 1):
    library.lcd_instr(CLEAR)
    library.lcd_write_str(f"step {step}".encode())
    time.sleep(0.2)
if steps == 0:
    library.lcd_write_str(b"Hello from ctypes")
library.deinit_iic()
library.lptbus_close_port()
