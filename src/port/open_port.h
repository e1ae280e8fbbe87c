// A port's three registers and the delay that times the bus, as the layers
// above reach them.
#pragma once

#include <cstdint>
#include <optional>

#include "port/port_state.h"
#include "port/registers.h"

namespace lptbus::port {

// One port's registers, reached through its bus's port services. An
// operation takes one at its entry: the addresses, the delay count and the
// services then live in locals that the compiler keeps in registers across
// the calls out to the platform, where it would otherwise reload the bus's
// record after each call. The base is a port address, so every register
// address fits the I/O space, and the bytes written are bytes: no masking
// here.
class Registers {
public:
    // The registers of the bus's port.
    explicit Registers(const Port &port) : Registers(port, port.base) {}

    // The registers at `base`, reached through the bus's services.
    Registers(const Port &port, int base)
        : context_(port.services.platform.context),
          read_(port.services.platform.port_read),
          write_(port.services.platform.port_write),
          services_(&port.services),
          base_(base),
          delay_(port.delay)
    {
    }

    int base() const { return base_; }

    // Whether a delay is no wait at all: a port delay of 0 or below.
    bool unpaced() const { return delay_ <= 0; }

    int read_data() const { return read(kDataOffset) & kByteMask; }
    int read_status() const { return read(kStatusOffset) & kByteMask; }
    int read_control() const { return read(kControlOffset) & kByteMask; }

    // One read of the status register: whether all of `bits` read 1.
    bool status_has(int bits) const { return (read(kStatusOffset) & bits) == bits; }

    void write_data(int byte) const { write_(context_, base_ + kDataOffset, byte); }
    void write_control(int byte) const { write_(context_, base_ + kControlOffset, byte); }

    // One delay: port_delay dummy reads of the data register, none when the
    // count is 0 or below. The unit of all bus timing.
    void delay() const
    {
        for (int count = delay_; count > 0; --count) read(kDataOffset);
    }

    // Dummy reads of the data register until the bus's clock reads at least
    // deadline_ns: a wait spent on the port, as every bus wait is, so it
    // also stretches the bus on a port too fast for what hangs on it.
    void idle_until(std::uint64_t deadline_ns) const
    {
        while (services_->now_ns() < deadline_ns) read(kDataOffset);
    }

private:
    int read(int offset) const { return read_(context_, base_ + offset); }

    void *context_;
    int (*read_)(void *, int);
    void (*write_)(void *, int, int);
    const platform::Services *services_;
    int base_;
    int delay_;
};

// The port init_iic opened; nothing while none is open. Without an open
// port an operation that addresses the adapter touches nothing: I/O
// addresses 0..2 belong to the DMA controller, not to a printer port.
inline std::optional<Registers> open_port(const Port &port)
{
    if (!port.is_open()) return std::nullopt;
    return Registers(port);
}

}  // namespace lptbus::port
