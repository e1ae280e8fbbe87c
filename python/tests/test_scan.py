"""Bus.scan on the bench: where devices answer, probed as i2cdetect probes."""

import pytest

import lptbus


def test_scan_lists_every_device_and_leaves_the_reserved_addresses_alone():
    devices = {"pcf8574": [0x20, 0x27], "eeprom24c02": 0x50, "lm75": {0x4F: {"temp": -5}}}
    with lptbus.Bench(expanders=[0, 7], devices=devices) as bench, lptbus.open() as bus:
        assert bus.scan() == [0x20, 0x27, 0x38, 0x3F, 0x4F, 0x50]
        probed = {t.address for t in bench.transactions}
        assert not probed & {*range(0x00, 0x08), *range(0x78, 0x80)}
        # Read, never written: the write-protect latches and EEPROMs.
        reads = {t.address for t in bench.transactions if t.read}
        assert reads == {*range(0x30, 0x38), *range(0x50, 0x60)}
        assert bus.scan(0x40, 0x5F) == [0x4F, 0x50]
        assert bus.write_read(0x4F, [0x00], 2) == b"\xfb\x00", "the sensor's parameter took"


def test_scan_takes_the_reserved_addresses_when_asked_and_refuses_a_backward_range(bus):
    assert bus.scan(0x00, 0x07) == []
    with pytest.raises(ValueError, match="comes after"):
        bus.scan(0x30, 0x20)
    with pytest.raises(ValueError):
        bus.scan(0x00, 0x80)
