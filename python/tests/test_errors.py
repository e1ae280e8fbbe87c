"""Every failure is an exception under lptbus.Error, carrying what went wrong."""

import pytest

import lptbus
from lptbus import _native


@pytest.mark.parametrize("faults, address, index", [
    ({"absent_expanders": [3]}, 0x3B, -1),     # nobody at the address
    ({"nack_data_expanders": [3]}, 0x3B, 0),   # the address is taken, the data byte is not
])
def test_no_acknowledge_names_the_address_and_the_byte(faults, address, index):
    with lptbus.Bench(expanders=[0, 3], faults=faults), lptbus.open() as bus:
        with pytest.raises(lptbus.NoAcknowledge) as raised:
            bus.expander(3).write(0x55)
    assert (raised.value.address, raised.value.index) == (address, index)
    assert isinstance(raised.value, lptbus.Error)


def test_no_acknowledge_inside_a_longer_message(bus):
    with pytest.raises(lptbus.NoAcknowledge) as raised:
        bus.write(0x21, [1, 2, 3])
    assert (raised.value.address, raised.value.index) == (0x21, -1)
    assert "0x21" in str(raised.value)


def test_bus_timeout_when_scl_is_stuck_low():
    with lptbus.Bench(faults={"scl_stuck_low": True}), lptbus.open() as bus:
        with pytest.raises(lptbus.BusTimeout):
            bus.expander(0).write(0x00)


def test_adapter_not_found_on_a_bench_without_one():
    with lptbus.Bench(faults={"adapter_absent": True}):
        with pytest.raises(lptbus.AdapterNotFound):
            lptbus.open()


def test_a_real_port_either_opens_or_says_why():
    try:
        lptbus.open().close()
    except (lptbus.AdapterNotFound, lptbus.PortAccessError) as error:
        assert str(error)


@pytest.mark.parametrize("code, kind", [(-1, lptbus.AdapterNotFound), (-3, lptbus.PortAccessError),
                                        (-4, lptbus.PortAccessError)])
def test_port_refusals_carry_the_systems_reason(monkeypatch, code, kind):
    monkeypatch.setattr(_native, "port_open", lambda base: (code, "you belong in the lp group"))
    with pytest.raises(kind) as raised:
        lptbus.open()
    assert raised.value.reason == "you belong in the lp group"


def test_bad_arguments_are_value_errors(bus):
    for call in (lambda: bus.write(0x80, b""), lambda: bus.read(0x20, 70000),
                 lambda: bus.expander(8), lambda: lptbus.open(0x123)):
        with pytest.raises(ValueError):
            call()
    with pytest.raises(ValueError):
        lptbus.Bench(faults={"no_such_fault": True})
    for fault, value in (("scl_stretch_ns", -1), ("sda_held_for_clocks", -3), ("scl_stretch_ns", "long")):
        with pytest.raises(ValueError, match=fault):
            lptbus.Bench(faults={fault: value})
    with pytest.raises(ValueError):
        lptbus.Bench(devices={"no_such_device": 0x20})


@pytest.mark.parametrize("faults", [{"scl_stuck_low": "no"}, {"adapter_absent": 1}, {"display_busy_forever": None}])
def test_a_switched_fault_takes_a_bool_only(faults):
    name, = faults
    with pytest.raises(ValueError, match=f"{name} takes True or False"):
        lptbus.Bench(faults=faults)
    with lptbus.Bench() as bench, pytest.raises(ValueError, match=name):
        bench.set_faults(**faults)


@pytest.mark.parametrize("parameters", [{"temp": True}, {"temp": "23 C"}, {"temp:x": 1}, {"temp": [1]}])
def test_device_parameters_are_words_or_numbers(parameters):
    with pytest.raises(ValueError, match="lm75"):
        lptbus.Bench(devices={"lm75": {0x48: parameters}})


def test_the_bench_refuses_what_it_cannot_be_and_keeps_its_faults():
    for arguments in ({"devices": {"lm75": 0x20}}, {"devices": {"lm75@0x48,eeprom24c02": 0x50}},
                      {"geometry": "7x7"}, {"display_wiring": "sideways"}, {"faults": {"scl_stretch_ns": 10**12}}):
        with pytest.raises(ValueError):
            lptbus.Bench(**arguments)
    with lptbus.Bench(expanders=[0, 3], display=False) as bench, lptbus.open() as bus:
        with pytest.raises(ValueError, match="0x20|32"):
            bench.pins(0x20)
        with pytest.raises(ValueError):
            bench.set_faults(absent_expanders=[9])
        bus.expander(3).write(0x0F)  # the refused change left the bench without faults
        assert bench.pins(0x3B) == 0x0F
        with pytest.raises(lptbus.Error, match="no display"):
            bench.picture()
