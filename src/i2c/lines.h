// The two bus lines as the master drives and senses them. "High" is always a
// release: the adapter's open-collector stage can only pull a line low, and
// a released line can still read low while another device holds it.
#pragma once

#include <optional>
#include <type_traits>

#include "i2c/master.h"
#include "port/open_port.h"

namespace lptbus::i2c {

// How the master paces its steps. Paced: as the bus is set when the lines
// are taken, the port delay after each step and SCL read back or not.
// Unpaced: the settings at load, port delay 0 with SCL read back, known to
// the compiler, so that the bus runs as fast as the port goes without a test
// of the delay count at every step or of the read-back at every clock.
struct Paced {};
struct Unpaced {};

template <typename Pace>
class BasicLines {
public:
    // The lines at the registers `port` of the master's bus. The bus's copy
    // of the drivers is brought up to date when the lines are let go: no
    // other code of the bus looks at it meanwhile.
    BasicLines(Master &master, const port::Registers &port)
        : port_(port), copy_(master.port.data), drivers_(master.port.data), reads_scl_back_(master.scl_read_back)
    {
    }

    ~BasicLines() { copy_ = drivers_; }

    BasicLines(const BasicLines &) = delete;
    BasicLines &operator=(const BasicLines &) = delete;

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
    bool reads_scl_back() const
    {
        if constexpr (std::is_same_v<Pace, Unpaced>) return true;
        return reads_scl_back_;
    }

    // `delays` delays of the port: the unit of all bus timing.
    void wait(int delays) const
    {
        if constexpr (std::is_same_v<Pace, Unpaced>) return;
        for (int i = 0; i < delays; ++i) port_.delay();
    }

    const port::Registers &port() const { return port_; }

private:
    void drive(int drivers)
    {
        port_.write_data(drivers);
        drivers_ = drivers;
    }

    port::Registers port_;
    int &copy_;    // the bus's copy of the drivers
    int drivers_;  // ours of it, which only the drivers change
    bool reads_scl_back_;
};

using Lines = BasicLines<Paced>;
using UnpacedLines = BasicLines<Unpaced>;

// The lines of the master's open port; nothing while no port is open.
inline std::optional<Lines> open_lines(Master &master)
{
    const auto port = port::open_port(master.port);
    if (!port) return std::nullopt;
    return std::optional<Lines>(std::in_place, master, *port);
}

// Runs `step` on lines of the given pace, taken here: a function of its
// own, so that the lines live in registers across the step's port accesses.
template <typename Pace, typename Step>
[[gnu::noinline, gnu::flatten]] auto run_paced(Master &master, Step step)
{
    BasicLines<Pace> lines(master, port::Registers(master.port));
    return step(lines);
}

// Runs `step` on the lines of the master's open port, as UnpacedLines where
// the bus runs at the settings at load, else as Lines; `no_port` while no
// port is open. The step is a generic callable of the lines.
template <typename Step, typename Result>
Result on_lines(Master &master, Result no_port, Step step)
{
    if (!master.port.is_open()) return no_port;
    if (master.port.delay <= 0 && master.scl_read_back) return run_paced<Unpaced>(master, step);
    return run_paced<Paced>(master, step);
}

}  // namespace lptbus::i2c
