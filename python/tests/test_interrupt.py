"""Ctrl-C ends a long operation between port accesses."""

import functools
import os
import signal
import threading
import time

import pytest

import lptbus

# Each SCL fall is held for half the library's clock-stretch bound, so the
# library waits out every clock: a long write takes minutes.
STRETCH_NS = 50_000_000


def press_ctrl_c_after(seconds):
    timer = threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


# Each prepares its operation on an open bus, before the clock is stretched.
LONG_OPERATIONS = {
    "transfer": lambda bus: functools.partial(bus.write, 0x38, bytes(1000)),
    "display": lambda bus: functools.partial(bus.display().print, "x" * 80),
}


@pytest.mark.parametrize("prepare", LONG_OPERATIONS.values(), ids=LONG_OPERATIONS.keys())
def test_ctrl_c_during_a_stretched_clock_raises_keyboard_interrupt(prepare):
    with lptbus.Bench() as bench, lptbus.open() as bus:
        operation = prepare(bus)
        bench.set_faults(scl_stretch_ns=STRETCH_NS)
        timer = press_ctrl_c_after(0.5)
        started = time.monotonic()
        with pytest.raises(KeyboardInterrupt):
            operation()
        timer.join()
        assert time.monotonic() - started < 30
        bench.set_faults()
        bench.clear_transactions()
        bus.expander(0).write(0x5A)
        assert bus.expander(0).read() == 0x5A
        # The interrupted transaction was closed with a STOP.
        assert not bench.transactions[0].repeated_start


def test_a_signal_handler_raising_is_passed_on():
    class Stop(Exception):
        pass

    def handler(signum, frame):
        raise Stop()

    previous = signal.signal(signal.SIGINT, handler)
    try:
        with lptbus.Bench(faults={"scl_stretch_ns": STRETCH_NS}), lptbus.open() as bus:
            timer = press_ctrl_c_after(0.3)
            with pytest.raises(Stop):
                bus.write(0x38, bytes(1000))
            timer.join()
    finally:
        signal.signal(signal.SIGINT, previous)
