"""A Python host loads the shared library with ctypes and opens the port.

Where no way to a parallel port works, the call must come back with a
negative error code and a message that says why each way failed; where one
works, the port is closed again untouched. Either way the interpreter lives.
"""
import ctypes
import sys

LPTBUS_OK = 0

library = ctypes.CDLL(sys.argv[1])
library.lptbus_open_port.argtypes = [ctypes.c_int]
library.lptbus_open_port.restype = ctypes.c_int
library.lptbus_port_error.argtypes = []
library.lptbus_port_error.restype = ctypes.c_char_p
library.lptbus_close_port.argtypes = []
library.lptbus_close_port.restype = None

result = library.lptbus_open_port(0)
message = library.lptbus_port_error().decode()
if result == LPTBUS_OK:
    library.lptbus_close_port()
    print("lptbus_open_port(0): a port was opened, and closed again")
    sys.exit(0)

print(f"lptbus_open_port(0) = {result}: {message}")
if result >= 0:
    sys.exit(f"expected a negative error code, got {result}")
for way in ("ppdev: ", "direct I/O: "):
    if way not in message:
        sys.exit(f"the message does not say why {way.rstrip(': ')} failed")
