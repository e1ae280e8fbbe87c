"""The I2C bus behind the parallel port: transfers to any 7-bit address, the
PCF8574 expanders and the display."""

from __future__ import annotations

import threading
from dataclasses import dataclass
from types import TracebackType
from typing import TYPE_CHECKING, Optional, Sequence, Union, cast

from . import _native, _session
from .bench import active_bench

if TYPE_CHECKING:
    from .bench import Bench
from .display import Display
from .errors import (ERROR_NACK_ADDRESS, ERROR_NO_DEVICE, OK, AdapterNotFound, Error, NoAcknowledge,
                     PortAccessError, check)

__all__ = ["Bus", "Expander", "Recovery", "open", "recover", "current_bus"]

Bytes = Union[bytes, bytearray, Sequence[int]]
Message = tuple[int, Union[Bytes, int]]

_HIGHEST_ADDRESS = _native.HIGHEST_ADDRESS
_LONGEST_MESSAGE = _native.LONGEST_MESSAGE
_CLASSIC_EXPANDER_BASE = _native.PCF8574A_ADDRESS
_CLASSIC_EXPANDER_COUNT = _native.EXPANDER_SUB_ADDRESSES
# The I2C standard reserves 0x00-0x07 and 0x78-0x7F; a scan leaves them out.
_FIRST_SCANNED = 0x08
_LAST_SCANNED = 0x77
# Where i2cdetect reads rather than writes: a write-protect latch, EEPROMs.
_READ_PROBED = ((0x30, 0x37), (0x50, 0x5F))

# init_iic's selector for each port address; 0 searches the three.
_SELECTORS: dict[int, int] = _native.SELECTORS

_state_lock = threading.Lock()

_BUS_STATES = {
    _native.BUS_FREE: "free",
    _native.BUS_FREED: "freed",
    _native.BUS_SDA_HELD: "sda_held",
    _native.BUS_SCL_HELD: "scl_held",
}


def current_bus() -> Optional["Bus"]:
    """The bus :func:`open` opened on the real port or the active bench and
    that is open now, or None (buses opened with ``bench=`` aside)."""
    return cast(Optional["Bus"], _session.current_bus())


def _selector(port: int) -> int:
    if port not in _SELECTORS:
        raise ValueError(f"port must be 0, 0x378, 0x278 or 0x3BC, not 0x{port:X}")
    return _SELECTORS[port]


@dataclass(frozen=True)
class Recovery:
    """What bus recovery found and did (:meth:`Bus.recover`, :func:`recover`).

    ``state`` is ``"free"`` (both lines high: nothing was sent), ``"freed"``
    (SDA rose after pulse ``released``, and a STOP followed), ``"sda_held"``
    (SDA still low after nine pulses, or low again after the STOP) or
    ``"scl_held"`` (SCL low past the clock-stretch bound: pulses cannot
    help). ``clocks`` counts the pulses begun; SDA read low after each one
    before ``released`` (0 when it never rose).
    """

    port: int
    state: str
    clocks: int
    released: int

    @property
    def ok(self) -> bool:
        """True when the bus is free now."""
        return self.state in ("free", "freed")


def _recover(selector: int, probe_first: bool = False) -> Recovery:
    if probe_first:
        # The library works on the port it has open: the one init_iic finds
        # now, else none, and then it looks for the adapter by its loop-back.
        _native.adapter_open(selector)
    status, port, state, clocks, released = _native.recover(selector)
    if status == ERROR_NO_DEVICE:
        raise AdapterNotFound("no I2C adapter answered the loop-back")
    return Recovery(port, _BUS_STATES[state], clocks, released)


def recover(port: int = 0) -> Recovery:
    """Frees a bus that a slave stuck in the middle of a byte holds: SCL
    is clocked (at most nine pulses) until SDA is let go, then a STOP ends
    the transaction the slave thought was going on. For when :func:`open`
    finds no adapter because SDA reads low; open the bus once it is free.

    On the active :class:`~lptbus.Bench`, else on the real port (0x378,
    0x278 or 0x3BC; 0 searches the three), or on the bus open now. Raises
    :class:`AdapterNotFound` when no adapter answers.
    """
    selector = _selector(port)
    bus = current_bus()
    if bus is not None:
        return bus.recover()
    with _state_lock:
        if active_bench() is not None:
            return _recover(selector, probe_first=True)
        code, reason = _native.port_open(port)
        if code != OK:
            if code == ERROR_NO_DEVICE:
                raise AdapterNotFound(reason)
            raise PortAccessError(reason, code)
        try:
            return _recover(selector, probe_first=True)
        finally:
            _native.port_close()


def open(port: int = 0, *, delay: Optional[int] = None, clock_stretching: bool = True,
         bench: Optional["Bench"] = None) -> "Bus":
    """Opens the I2C bus and returns it; use it as a context manager.

    On the active :class:`~lptbus.Bench` when there is one. Otherwise on the
    real parallel port: through the kernel's ppdev driver, else with direct
    I/O (root), then the adapter is probed. That bus is the one
    :mod:`lptbus.classic` drives too, and one is open at a time.

    With ``bench``, on that bench, without making it the active one: a bus
    of its own, which shares nothing with the bus above or with the buses of
    other benches, so that two benches (or a bench and the real port) are
    driven at once, from two threads if need be. One such bus per bench at a
    time; the bench closes it when it closes.

    port
        0x378, 0x278 or 0x3BC; 0 searches the three standard ports.
    delay
        The port delay (dummy reads per bus step), the unit of all bus
        timing; left as it is when not given.
    clock_stretching
        False: the master does not read SCL back after releasing it, which
        saves a port access per clock (see :attr:`Bus.clock_stretching`).

    Raises :class:`AdapterNotFound` when no adapter answers (or there is no
    port), :class:`PortAccessError` when the system refuses the port.
    """
    selector = _selector(port)
    if bench is not None and bench is not active_bench():
        return _open_on(bench, port, delay, clock_stretching)
    with _state_lock:
        if _session.current_bus() is not None:
            raise Error("the bus is already open: share that Bus object")
        real = active_bench() is None
        if real:
            code, reason = _native.port_open(port)
            if code != OK:
                if code == ERROR_NO_DEVICE:
                    raise AdapterNotFound(reason)
                raise PortAccessError(reason, code)
        if delay is not None:
            _native.classic.set_port_delay(delay)
        address = _native.adapter_open(selector)
        if address == 0:
            if real:
                _native.port_close()
            where = "on the bench" if not real else "on the parallel port"
            raise AdapterNotFound(f"no I2C adapter answered {where}")
        _native.set_clock_stretching(clock_stretching)
        bus = Bus(address, real)
        _session.set_current_bus(bus)
        return bus


def _open_on(bench: "Bench", port: int, delay: Optional[int], clock_stretching: bool) -> "Bus":
    """A bus of its own on a bench that is not the active one."""
    with _state_lock:
        if bench._own_bus is not None and not bench._own_bus.closed:
            raise Error("the bus on this bench is already open: share that Bus object")
        native = _native.BusSession()
        code, reason = native.open(bench._handle, port)
        if code != OK:
            if code == ERROR_NO_DEVICE:
                raise AdapterNotFound(reason)
            raise PortAccessError(reason, code)
        if delay is not None:
            native.set_delay(delay)
        native.set_clock_stretching(clock_stretching)
        bus = Bus(native.port(), False, native, bench)
        bench._own_bus = bus
        return bus


def _check(status: int, message_addresses: Sequence[int], message: int, index: int) -> None:
    if status != OK:
        check(status, message_addresses[message] if 0 <= message < len(message_addresses) else 0, index)


def _address(address: int) -> int:
    if not 0 <= address <= _HIGHEST_ADDRESS:
        raise ValueError(f"a 7-bit address runs from 0x00 to 0x7F, not 0x{address:X}")
    return address


def _length(length: int) -> int:
    if not 0 <= length <= _LONGEST_MESSAGE:
        raise ValueError(f"a message carries 0 to 65535 bytes, not {length}")
    return length


class Bus:
    """The I2C bus on an adapter the library found; get one from
    :func:`lptbus.open`. Every method is one transaction on the wire and is
    safe to call from several threads: they take turns. Two buses (the one
    on the real port or the active bench, and those opened with ``bench=``)
    never wait for each other.

    Failures raise :class:`NoAcknowledge` (with the address and the byte),
    :class:`BusTimeout` or :class:`AdapterNotFound`.
    """

    def __init__(self, port: int, real: bool, native: Optional[_native.BusSession] = None,
                 bench: Optional["Bench"] = None) -> None:
        self._port = port
        self._real = real
        self._closed = False
        # The native bus the calls go to: the default bus, or one of its own
        # on `bench`, which it keeps alive.
        self._native = native if native is not None else _native.default_bus
        self._bench = bench

    @property
    def port(self) -> int:
        """The address of the port the adapter answered on."""
        return self._port

    @property
    def closed(self) -> bool:
        """True once :meth:`close` ran."""
        return self._closed

    @property
    def clock_stretching(self) -> bool:
        """Whether the master waits while a slave holds SCL low (True unless
        turned off). False saves a port access per clock and is safe only
        when no device on the bus ever stretches the clock: PCF8574
        expanders and HD44780 backpacks do not, some sensors and
        microcontrollers do. Find the port delay for a speed mode with the
        setting as it will be used. Closing the bus turns it back on."""
        return self._native.clock_stretching()

    @clock_stretching.setter
    def clock_stretching(self, honoured: bool) -> None:
        self._native.set_clock_stretching(bool(honoured))

    def close(self) -> None:
        """Closes the bus; on a real port, gives the port back."""
        with _state_lock:
            if self._closed:
                return
            self._closed = True
            if self._bench is not None:
                self._native.close()
                self._bench._own_bus = None
                return
            self._native.set_clock_stretching(True)
            if self._real:
                _native.classic.deinit_iic()
                _native.port_close()
            if _session.current_bus() is self:
                _session.set_current_bus(None)

    def __enter__(self) -> "Bus":
        return self

    def __exit__(self, exc_type: Optional[type], exc: Optional[BaseException],
                 tb: Optional[TracebackType]) -> None:
        self.close()

    def transfer(self, *messages: Message) -> list[bytes]:
        """Sends messages as one transaction, joined by repeated STARTs.

        Each message is ``(address, data)`` to write the bytes ``data``, or
        ``(address, count)`` to read ``count`` bytes. Returns the bytes of
        each read message, in order.
        """
        if self._closed:
            raise Error("the bus is closed")
        native: list[tuple[int, Union[bytes, int]]] = []
        for address, payload in messages:
            if isinstance(payload, int):
                native.append((_address(address), _length(payload)))
            else:
                data = bytes(payload)
                _length(len(data))
                native.append((_address(address), data))
        status, message, index, received = self._send(native, retry=True)
        _check(status, [address for address, _ in messages], message, index)
        return received

    #: How long a transfer is tried again when the device of its first
    #: message does not acknowledge its address: an EEPROM ignores its
    #: address while it stores a page (up to 5 ms for a 24C02), and the
    #: library polls it, a try a millisecond, as Linux's at24 driver does
    #: (25 ms, at24's default). Set it to 0 to try once.
    address_retry_seconds: float = _native.I2C_POLL_MS / 1000

    def _send(self, native: list[tuple[int, Union[bytes, int]]], retry: bool) -> tuple[int, int, int, list[bytes]]:
        poll_ms = round(self.address_retry_seconds * 1000) if retry else 0
        return self._native.transfer(native, poll_ms)

    def write(self, address: int, data: Bytes) -> None:
        """Writes bytes to the device at a 7-bit address."""
        self.transfer((address, data))

    def read(self, address: int, count: int) -> bytes:
        """Reads count bytes from the device at a 7-bit address."""
        return self.transfer((address, count))[0]

    def write_read(self, address: int, data: Bytes, count: int) -> bytes:
        """Writes bytes (a register address, say), then after a repeated
        START reads count bytes, as one transaction."""
        return self.transfer((address, data), (address, count))[0]

    def probe(self, address: int) -> bool:
        """True when a device acknowledges its address (a quick write, as
        i2cdetect probes)."""
        if self._closed:
            raise Error("the bus is closed")
        status, message, index, _ = self._send([(_address(address), b"")], retry=False)
        if status == ERROR_NACK_ADDRESS:
            return False
        _check(status, [address], message, index)
        return True

    def scan(self, first: int = _FIRST_SCANNED, last: int = _LAST_SCANNED) -> list[int]:
        """The 7-bit addresses from first to last at which a device answers,
        probed as i2cdetect probes: a quick write, or a one-byte read at
        0x30-0x37 and 0x50-0x5F, where a quick write could corrupt a
        write-protect latch or an EEPROM. The reserved addresses 0x00-0x07
        and 0x78-0x7F are left out unless first and last take them in."""
        if self._closed:
            raise Error("the bus is closed")
        first, last = _address(first), _address(last)
        if first > last:
            raise ValueError(f"first {first:#04x} comes after last {last:#04x}")
        found = []
        for address in range(first, last + 1):
            probe = b"" if not any(low <= address <= high for low, high in _READ_PROBED) else 1
            status, message, index, _ = self._send([(address, probe)], retry=False)
            if status == ERROR_NACK_ADDRESS:
                continue
            _check(status, [address], message, index)
            found.append(address)
        return found

    def recover(self) -> Recovery:
        """Frees the bus if a slave stuck in the middle of a byte holds SDA
        low: up to nine clock pulses, then a STOP. Returns what was found
        and done; see :class:`Recovery`."""
        if self._closed:
            raise Error("the bus is closed")
        if self._bench is None:
            return _recover(0)
        status, port, state, clocks, released = self._native.recover()
        if status == ERROR_NO_DEVICE:
            raise AdapterNotFound("no I2C adapter answered the loop-back")
        return Recovery(port, _BUS_STATES[state], clocks, released)

    def expander(self, sub_address: Optional[int] = None, *, address: Optional[int] = None) -> "Expander":
        """A PCF8574 expander: a classic one by sub-address 0-7 (the
        PCF8574A at 0x38 + sub-address), or any by its 7-bit ``address``."""
        if (sub_address is None) == (address is None):
            raise ValueError("give a sub-address or an address=, not both")
        if sub_address is not None:
            if not 0 <= sub_address < _CLASSIC_EXPANDER_COUNT:
                raise ValueError(f"sub-addresses run from 0 to 7, not {sub_address}")
            address = _CLASSIC_EXPANDER_BASE + sub_address
        assert address is not None
        return Expander(self, _address(address))

    def display(self, address: int = _CLASSIC_EXPANDER_BASE, wiring: str = "classic",
                geometry: str = "16x2", rom: str = "a00") -> Display:
        """The HD44780 display on the PCF8574 at ``address`` (0x20-0x27 or
        0x38-0x3F), in 4-bit mode.

        With no arguments, the classic board: the classic wiring (E P0,
        R/W P1, RS P2, backlight P3, DB4-DB7 P4-P7) on the expander at 0x38.
        ``wiring="backpack"`` is the common PCF8574 backpack (RS P0, R/W P1,
        E P2, backlight P3, DB4-DB7 P4-P7). ``geometry`` is columns x rows:
        8, 16, 20, 24 or 40 columns on 1 or 2 rows, or 16 or 20 on 4.
        ``rom`` is the display's character ROM, "a00" (Japanese, the usual
        one) or "a02" (European): text is written and read in its codes.

        Raises :class:`NoAcknowledge` when no expander answers there, and
        ValueError for an address, wiring or geometry the driver does not take.
        """
        display = Display(self, address, wiring, geometry, rom)
        if not self.probe(address):
            raise NoAcknowledge(address)
        return display


class Expander:
    """A PCF8574 8-bit I/O expander on the bus."""

    def __init__(self, bus: Bus, address: int) -> None:
        self._bus = bus
        self.address = address
        """The expander's 7-bit address."""

    def write(self, value: int) -> None:
        """Sets the pins: 1 leaves a pin high (and usable as an input), 0 pulls it low."""
        if not 0 <= value <= 0xFF:
            raise ValueError(f"a pin byte runs from 0x00 to 0xFF, not 0x{value:X}")
        self._bus.write(self.address, [value])

    def read(self) -> int:
        """The pins' levels, bit k = pin Pk."""
        return self._bus.read(self.address, 1)[0]
