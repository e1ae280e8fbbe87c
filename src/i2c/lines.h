// The two bus lines as the master drives and senses them. "High" is always a
// release: the adapter's open-collector stage can only pull a line low, and
// a released line can still read low while another device holds it.
#pragma once

#include <optional>

#include "i2c/master.h"
#include "port/open_port.h"

namespace lptbus::i2c {

class Lines {
public:
    // The lines at the registers `port` of the master's bus.
    Lines(Master &master, const port::Registers &port)
        : port_(port), copy_(&master.port.data), drivers_(master.port.data), reads_scl_back_(master.scl_read_back)
    {
    }

    // Each driver writes the whole copy of the drivers to the data register,
    // also when its bit already had the wanted value, and waits nothing: the
    // caller waits what its step needs.
    void release_sda() { drive(drivers_ & ~port::kDataSdaDriver); }
    void pull_sda_low() { drive(drivers_ | port::kDataSdaDriver); }
    void set_sda(bool high) { high ? release_sda() : pull_sda_low(); }
    void release_scl() { drive(drivers_ & ~port::kDataSclDriver); }
    void pull_scl_low() { drive(drivers_ | port::kDataSclDriver); }

    // One read of the status register each. A status bit reads 1 while its
    // line is low; the interrupt input is passed through as it reads.
    bool sda_is_high() const { return !port_.status_has(port::kStatusSdaLow); }
    bool scl_is_high() const { return !port_.status_has(port::kStatusSclLow); }
    bool interrupt_is_set() const { return port_.status_has(port::kStatusInterrupt); }

    // Whether SCL is read back after a release (clock stretching honoured),
    // as the setting was when these lines were taken.
    bool reads_scl_back() const { return reads_scl_back_; }

    // `delays` delays of the port: the unit of all bus timing.
    void wait(int delays) const
    {
        for (int i = 0; i < delays; ++i) port_.delay();
    }

    const port::Registers &port() const { return port_; }

private:
    void drive(int drivers)
    {
        port_.write_data(drivers);
        *copy_ = drivers;
        drivers_ = drivers;
    }

    port::Registers port_;
    int *copy_;    // the bus's copy of the drivers
    int drivers_;  // ours of it, which only the drivers change
    bool reads_scl_back_;
};

// The lines of the master's open port; nothing while no port is open.
inline std::optional<Lines> open_lines(Master &master)
{
    const auto port = port::open_port(master.port);
    if (!port) return std::nullopt;
    return Lines(master, *port);
}

}  // namespace lptbus::i2c
