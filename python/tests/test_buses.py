"""Buses of their own: lptbus.open(bench=...) opens a bus on a bench without
making it the active one, so that several benches, or a bench beside the
bus of the active one, are driven at once, from threads of their own."""

import threading

import pytest

import lptbus
from lptbus.bench import active_bench

WRITES = 100


def test_a_bus_on_a_bench_leaves_it_inactive():
    bench = lptbus.Bench(expanders=[0, 3])
    with lptbus.open(bench=bench) as bus:
        assert active_bench() is None
        assert lptbus.bus.current_bus() is None
        assert bus.port == 0x378
        bus.expander(3).write(0xA5)
        assert bus.expander(3).read() == 0xA5
        assert bench.pins(0x3B) == 0xA5
        assert [hex(t.address) for t in bench.transactions] == ["0x3b", "0x3b"]
    assert bus.closed


def test_two_benches_at_once_each_see_only_their_own_bus():
    left, right = lptbus.Bench(), lptbus.Bench(expanders=[0, 1])
    with lptbus.open(bench=left) as a, lptbus.open(bench=right) as b:
        a.expander(0).write(0x0F)
        b.expander(1).write(0xF0)
        assert a.scan() == [0x38]
        assert b.scan() == [0x38, 0x39]
        a.clock_stretching = False
        assert not a.clock_stretching and b.clock_stretching
    assert [(t.address, t.data) for t in left.transactions if t.data] == [(0x38, b"\x0f")]
    assert [(t.address, t.data) for t in right.transactions if t.data] == [(0x39, b"\xf0")]


def test_one_bus_of_its_own_per_bench_at_a_time():
    bench = lptbus.Bench()
    bus = lptbus.open(bench=bench)
    with pytest.raises(lptbus.Error, match="already open"):
        lptbus.open(bench=bench)
    with pytest.raises(lptbus.Error, match="bus of its own open"):
        with bench:
            pass
    bench.close()  # closes the bus on it
    assert bus.closed
    with pytest.raises(lptbus.Error, match="closed"):
        bus.write(0x38, [0])
    with lptbus.open(bench=bench) as again:
        again.write(0x38, [0])


def test_an_open_on_a_bench_without_an_adapter_says_so():
    with pytest.raises(lptbus.AdapterNotFound, match="no I2C adapter answered"):
        lptbus.open(bench=lptbus.Bench(faults={"adapter_absent": True}))


def test_the_active_bench_given_by_name_is_the_usual_bus():
    with lptbus.Bench() as bench, lptbus.open(bench=bench) as bus:
        assert lptbus.bus.current_bus() is bus
        assert lptbus.classic.iic_tx_pcf8574(0x55, 0) == 1


def test_two_benches_from_two_threads_with_a_display_each():
    benches = [lptbus.Bench(display_address=0x27, display_wiring="backpack", geometry="20x4"),
               lptbus.Bench(expanders=[0, 1])]
    failures = []
    start = threading.Barrier(2)

    def show(bench):
        try:
            with lptbus.open(bench=bench) as bus:
                lcd = bus.display(0x27, wiring="backpack", geometry="20x4")
                lcd.init()
                start.wait()
                for n in range(WRITES // 10):
                    lcd.print(f"line {n}", row=n % 4, col=0)
                assert lcd.read(row=1, col=0, count=6) == "line 9"
        except Exception as error:  # reported below, in the main thread
            failures.append(error)

    def count(bench):
        try:
            with lptbus.open(bench=bench) as bus:
                start.wait()
                for n in range(WRITES):
                    bus.expander(1).write(n)
        except Exception as error:  # reported below, in the main thread
            failures.append(error)

    threads = [threading.Thread(target=show, args=(benches[0],)),
               threading.Thread(target=count, args=(benches[1],))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    assert benches[0].picture().splitlines()[1:5] == [
        "|line 8              |", "|line 9              |", "|line 6              |", "|line 7              |"]
    assert benches[1].pins(0x39) == WRITES - 1
    assert all(t.address == 0x39 for t in benches[1].transactions)


def test_the_active_benchs_bus_and_a_bus_of_its_own_run_at_once():
    other = lptbus.Bench(expanders=[0, 1])
    failures = []

    def count(bus, address, first):
        try:
            for n in range(WRITES):
                bus.write(address, [(first + n) & 0xFF])
        except Exception as error:  # reported below, in the main thread
            failures.append(error)

    with lptbus.Bench(expanders=[0, 2]) as active, lptbus.open() as usual, lptbus.open(bench=other) as own:
        threads = [threading.Thread(target=count, args=(usual, 0x3A, 0)),
                   threading.Thread(target=count, args=(own, 0x39, 0x80))]
        for thread in threads:
            thread.start()
        lptbus.classic.lcd_init()  # the classic functions drive the active bench's bus meanwhile
        lptbus.classic.lcd_write_str(b"classic")
        for thread in threads:
            thread.join()
        assert failures == []
        assert active.picture().splitlines()[1] == "|classic         |"
        assert [t.data for t in active.transactions if t.address == 0x3A] == [bytes([n]) for n in range(WRITES)]
    assert [t.data for t in other.transactions] == [bytes([0x80 + n]) for n in range(WRITES)]


def test_a_bus_closed_under_a_thread_raises_there_and_nothing_breaks():
    bench = lptbus.Bench()
    bus = lptbus.open(bench=bench)
    written = threading.Event()
    outcome = []

    def hammer():
        try:
            while True:
                bus.write(0x38, [0x55])
                written.set()
        except lptbus.Error as error:
            outcome.append(error)

    thread = threading.Thread(target=hammer)
    thread.start()
    written.wait(10)
    bus.close()
    thread.join(10)
    assert not thread.is_alive()
    assert len(outcome) == 1
    assert all(t.stopped for t in bench.transactions)
