"""The package's own example, as users type it."""

import pytest

import lptbus

HAS_EEPROM = any(name == "eeprom24c02" for name, *_ in lptbus.Bench.device_types())


@pytest.mark.skipif(not HAS_EEPROM, reason="the bench has no 24C02 model")
def test_the_example_runs_as_written(capsys):
    with lptbus.Bench(expanders=[0, 3], devices={"eeprom24c02": 0x50}) as bench:
        with lptbus.open() as bus:                 # bench when one is active; otherwise ppdev, then direct I/O
            bus.expander(3).write(0xA5)
            assert bus.expander(3).read() == 0xA5
            bus.write(0x50, [0x00, 0x11, 0x22])    # 7-bit address
            assert bus.write_read(0x50, [0x00], 2) == b"\x11\x22"
            lcd = bus.display()                    # classic wiring at 0x38; bus.display(0x27, wiring="backpack")
            lcd.init(); lcd.print("Hello", row=0, col=0)
            assert lcd.read(row=0, col=0, count=5) == "Hello"
        print(bench.picture())                     # the text picture; bench.svg() gives the SVG
    assert "|Hello           |" in capsys.readouterr().out


def test_the_example_on_an_expander(capsys):
    with lptbus.Bench(expanders=[0, 3], devices={"pcf8574": 0x20}) as bench:
        with lptbus.open() as bus:
            bus.expander(3).write(0xA5)
            assert bus.expander(3).read() == 0xA5
            bus.write(0x20, [0x00, 0x11, 0x22])
            assert bus.write_read(0x20, [0x7E], 1) == b"\x7E"  # quasi-bidirectional pins read back
            lcd = bus.display()
            lcd.init(); lcd.print("Hello", row=0, col=0)
            assert lcd.read(row=0, col=0, count=5) == "Hello"
        print(bench.picture())
    assert "|Hello           |" in capsys.readouterr().out
    writes = [t for t in bench.transactions if t.address == 0x20 and not t.read]
    assert writes[0].data == b"\x00\x11\x22" and writes[0].acknowledged


def test_bench_outputs(bench, bus, tmp_path):
    trace = bench.trace(tmp_path / "bus.vcd")
    bus.expander(0).write(0x0F)
    trace.close()
    vcd = (tmp_path / "bus.vcd").read_text()
    assert "$enddefinitions" in vcd and "#" in vcd
    assert bench.svg().startswith("<?xml")
    assert bench.pins(0x38) == 0x0F
