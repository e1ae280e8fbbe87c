"""Python's Bench records a trace into the file named on the command line;
a file it cannot write ends the script with status 2 and the reason."""
import sys

import lptbus

try:
    with lptbus.Bench() as bench:
        trace = bench.trace(sys.argv[1])
        with lptbus.open() as bus:
            bus.expander(0).write(0x0F)
        trace.close()
except OSError as error:
    print(f"OSError: {error}", file=sys.stderr)
    sys.exit(2)
