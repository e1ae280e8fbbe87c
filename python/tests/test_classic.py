"""The classic interface, one to one, on the bench."""

import gc

import lptbus
from lptbus import classic


def test_all_35_functions_and_3_data_objects_are_there():
    functions = [name for name in classic.__all__ if callable(getattr(classic, name))]
    assert len(functions) == 35
    assert {"lcd_BACKLIGHT", "lcd_ADRESS", "lcd_STRING"} <= set(dir(classic)) | set(classic.__all__)
    for name in classic.__all__:
        assert getattr(classic, name) is not None


def test_a_classic_session_on_the_bench(bench):
    assert classic.init_iic(0) == 0x378
    assert classic.iic_tx_pcf8574(0x5A, 3) == 1
    assert classic._iic_rx_pcf8574(3) == (1, 0x5A)
    assert classic._iic_rx_pcf8574(5) == (0, 0)
    classic.lcd_init()
    assert classic.lcd_write_str("Hi there") == 1
    assert classic.lcd_read_str(8, 0) == (1, b"Hi there")
    assert classic.lcd_STRING == b"Hi there"
    assert classic.lcd_rchar(1) == (1, ord("i"))
    classic.lcd_BACKLIGHT = 0
    assert classic.lcd_BACKLIGHT == 0
    assert classic.lcd_backlight(1) == 1 and classic.lcd_BACKLIGHT == 1
    classic.lcd_ADRESS = 7
    assert classic.lcd_ADRESS == 7
    assert "|Hi there        |" in bench.picture()
    assert [t.data for t in bench.transactions[:2]] == [b"\x5A", b"\x5A"]


def test_console_text_goes_to_sys_stdout_in_order(capsys):
    with lptbus.Bench(faults={"display_busy_forever": True}), lptbus.open() as bus:
        bus.display()
        print("before")
        assert classic.lcd_get_adress() == -1
        print("after")
    assert capsys.readouterr().out == "before\n" + "TimeOut busy\n" * 10 + "after\n"


def test_the_bench_lives_while_the_library_uses_it():
    lptbus.Bench(expanders=[0]).__enter__()  # no reference kept by the caller
    gc.collect()
    with lptbus.open() as bus:
        bus.expander(0).write(0x33)
        assert bus.expander(0).read() == 0x33
    lptbus.bench.active_bench().close()


def test_a_bus_without_the_clock_read_back_saves_a_read_per_clock():
    costs = {}
    for honoured in (True, False):
        with lptbus.Bench() as bench, lptbus.open(clock_stretching=honoured) as bus:
            assert bus.clock_stretching is honoured
            before = bench.accesses
            bus.write(0x38, b"\x5A")
            costs[honoured] = bench.accesses - before
            assert bench.transactions[-1].data == b"\x5A"
    # START, two bytes of nine clocks and STOP: a status read fewer for each
    # of the 20 clocks (the acknowledges are still read), but for the one
    # before the START that sees the bus free.
    assert costs[True] - costs[False] == 19
    with lptbus.Bench(), lptbus.open() as bus:
        assert bus.clock_stretching, "closing the bus turned it back on"
        bus.clock_stretching = False
        assert not bus.clock_stretching
