"""Threads share one bus; the lock keeps every transaction whole."""

import threading

import lptbus

ROUNDS = 100  # 800 transactions: the monitor keeps the last 1000
ADDRESSES = (0x20, 0x21, 0x22, 0x23)
DELAY = 20  # slow enough that every thread is still at work when the others start


def pattern(address):
    return bytes([address, address ^ 0xFF] * 4)


def test_threads_hammering_one_bus_never_mix_transactions():
    with lptbus.Bench(devices={"pcf8574": list(ADDRESSES)}) as bench, lptbus.open(delay=DELAY) as bus:
        failures = []
        start = threading.Barrier(len(ADDRESSES))

        def hammer(address):
            start.wait()
            try:
                for _ in range(ROUNDS):
                    bus.write(address, pattern(address))
                    assert bus.read(address, 1) == pattern(address)[-1:]
            except Exception as error:  # reported below, in the main thread
                failures.append(error)

        threads = [threading.Thread(target=hammer, args=(a,)) for a in ADDRESSES]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        assert failures == []
        transactions = bench.transactions
        lptbus.classic.set_port_delay(0)  # the library keeps it for the next test
    assert len(transactions) == 2 * ROUNDS * len(ADDRESSES)
    for t in transactions:
        assert t.stopped and not t.repeated_start
        assert t.data == (pattern(t.address)[-1:] if t.read else pattern(t.address))
    turns = sum(a.address != b.address for a, b in zip(transactions, transactions[1:]))
    assert turns > len(ADDRESSES), "the threads took turns on the bus"


def test_a_display_shared_with_busy_threads_reads_back_its_own_text():
    with lptbus.Bench(devices={"pcf8574": list(ADDRESSES)}, display_address=0x27,
                      display_wiring="backpack") as bench, lptbus.open() as bus:
        lcd = bus.display(0x27, wiring="backpack")
        lcd.init()
        failures = []
        done = threading.Event()

        def hammer(address):
            try:
                while not done.is_set():
                    bus.write(address, pattern(address))
            except Exception as error:  # reported below, in the main thread
                failures.append(error)

        threads = [threading.Thread(target=hammer, args=(a,)) for a in ADDRESSES[:2]]
        for thread in threads:
            thread.start()
        try:
            for n in range(ROUNDS // 4):
                text = f"round {n:3d}"
                lcd.print(text, row=n % 2, col=3)
                assert lcd.read(row=n % 2, col=3, count=len(text)) == text
        finally:
            done.set()
            for thread in threads:
                thread.join()
        assert failures == []
        assert all(t.acknowledged for t in bench.transactions)
