"""A Python program on the lptbus package's classic functions."""
from lptbus import classic

if classic.init_iic(0) == 0:
    raise SystemExit("no adapter")
classic.lcd_init()
classic.lcd_write_str(b"Hello from Python")
classic.deinit_iic()
