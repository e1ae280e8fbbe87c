"""Shared fixtures: a bench with a bus open on it."""

import pytest

import lptbus


@pytest.fixture
def bench():
    """A bench with the classic expanders at sub-addresses 0 and 3 and a PCF8574 at 0x20."""
    with lptbus.Bench(expanders=[0, 3], devices={"pcf8574": 0x20}) as bench:
        yield bench


@pytest.fixture
def bus(bench):
    """The bus, open on that bench."""
    with lptbus.open() as bus:
        yield bus
