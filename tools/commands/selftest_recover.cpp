// selftest and recover: the two bus lines themselves.
#include <array>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "base/numbers.h"
#include "bus/clock_stretch.h"
#include "commands/commands.h"
#include "hardware/adapter_check.h"
#include "lptbus.h"

namespace lptbus::tool {

namespace {

// ---- selftest -------------------------------------------------------------
// In the manner of the operating systems' bit-banging drivers: with the bus
// idle both lines read high; pulling one low reads low and leaves the other
// high; releasing it reads high again.

enum class Line : std::uint8_t { Sda, Scl };
enum class Move : std::uint8_t { Look, Pull, Release };

struct Step {
    Move move;
    Line line;
};

constexpr std::array<Step, 5> kSelftestSteps = {{
    {Move::Look, Line::Sda},
    {Move::Pull, Line::Sda},
    {Move::Release, Line::Sda},
    {Move::Pull, Line::Scl},
    {Move::Release, Line::Scl},
}};

struct Levels {
    bool sda = true;
    bool scl = true;
    bool of(Line line) const { return line == Line::Sda ? sda : scl; }
};

std::string_view name_of(Line line)
{
    return line == Line::Sda ? "SDA" : "SCL";
}

Line other(Line line)
{
    return line == Line::Sda ? Line::Scl : Line::Sda;
}

std::string step_name(const Step& step)
{
    switch (step.move) {
    case Move::Pull: return std::string(name_of(step.line)) + " pulled low";
    case Move::Release: return std::string(name_of(step.line)) + " released";
    case Move::Look: break;
    }
    return "bus idle";
}

bool expected_level(const Step& step, Line line)
{
    return !(step.move == Move::Pull && step.line == line);
}

void perform(const Step& step)
{
    const bool sda = step.line == Line::Sda;
    switch (step.move) {
    case Move::Pull: sda ? sda_low() : scl_low(); break;
    case Move::Release: sda ? sda_high() : scl_high(); break;
    case Move::Look: break;
    }
}

// What is wrong when `seen` differs from the step's expectation; empty if nothing.
std::string fault_in(const Step& step, const Levels& seen)
{
    for (const Line line : {Line::Sda, Line::Scl}) {
        if (seen.of(line) == expected_level(step, line)) continue;
        const std::string name(name_of(line));
        if (seen.of(line)) return name + " stuck high (the adapter cannot pull it low)";
        if (step.move == Move::Pull && step.line == other(line)) {
            return "pulling " + std::string(name_of(step.line)) + " low pulls " + name +
                   " low too (are the lines shorted?)";
        }
        return name + " stuck low";
    }
    return {};
}

Levels look()
{
    return {read_sda() != 0, read_scl() != 0};
}

// A slave may stretch the clock after we let SCL go: no fault as long as it
// lets go within the library's wait.
std::string clock_release_fault()
{
    const std::optional<int> reads = reads_until_scl_high(kStretchProbeReads);
    if (!reads) return "SCL stuck low";
    if (*reads < LPTBUS_SCL_WAIT_READS) return {};
    return clock_stretched_past_bound(*reads, LPTBUS_SCL_WAIT_READS);
}

void report(std::ostream& out, const Step& step, const Levels& seen, const std::string& fault)
{
    char line[64];
    std::snprintf(line, sizeof line, "  %-16s SDA %-4s  SCL %-4s  ", step_name(step).c_str(),
                  seen.sda ? "high" : "low", seen.scl ? "high" : "low");
    out << line << (fault.empty() ? "ok" : "FAILED: " + fault) << '\n';
}

// The library's probe turns down a port whose SDA reads low: look at the
// idle bus through the raw registers instead.
int selftest_without_probe(Session& session)
{
    const PortChoice& choice = session.port_choice();
    const auto sighting = find_adapter_by_loopback(choice);
    if (!sighting || !sighting->sda_low) throw setup_error(explain_missing_adapter(choice, session.sole_port()));
    session.out() << "selftest on port " << hex_port(sighting->port)
                  << " (the library's probe refused it: SDA reads low)\n";
    const Step& idle = kSelftestSteps.front();
    const Levels seen{!sighting->sda_low, !sighting->scl_low};
    const std::string fault = fault_in(idle, seen);
    report(session.out(), idle, seen, fault);
    throw line_fault("selftest failed on port " + hex_port(sighting->port) + ": " + fault +
                    "; if a slave holds it, try 'lptbus recover'");
}

int selftest(Session& session)
{
    const int port = init_iic(session.port_choice().selector);
    session.set_open_port(port);
    if (port == 0) return selftest_without_probe(session);

    session.out() << "selftest on port " << hex_port(port) << '\n';
    std::string fault;
    for (const Step& step : kSelftestSteps) {
        perform(step);
        Levels seen = look();
        if (step.move == Move::Release && step.line == Line::Scl && !seen.scl) {
            fault = clock_release_fault();
            if (fault.empty()) seen = look();
        }
        if (fault.empty()) fault = fault_in(step, seen);
        report(session.out(), step, seen, fault);
        if (!fault.empty()) break;
    }
    sda_high();
    scl_high();
    if (!fault.empty()) throw line_fault("selftest failed on port " + hex_port(port) + ": " + fault);
    session.out() << "selftest passed\n";
    return kExitOk;
}

// ---- recover --------------------------------------------------------------
// The library frees the bus (lptbus_i2c_recover); this tells the story of its
// clock pulses.

std::string pulses(int count)
{
    return std::to_string(count) + (count == 1 ? " clock pulse" : " clock pulses");
}

// One line per pulse whose clock rose again: SDA low, until the one after
// which the slave let go.
void report_pulses(std::ostream& out, const lptbus_i2c_recovery& found)
{
    const bool last_cut_short = found.state == LPTBUS_BUS_SCL_HELD && found.released == 0;
    const int completed = last_cut_short ? found.clocks - 1 : found.clocks;
    for (int clock = 1; clock <= completed; ++clock) {
        out << "  clock " << clock << ": SDA " << (clock == found.released ? "high" : "low") << '\n';
    }
}

int recover(Session& session)
{
    std::ostream& out = session.out();
    const PortChoice& choice = session.port_choice();

    const int opened = init_iic(choice.selector);
    session.set_open_port(opened);
    lptbus_i2c_recovery found{};
    if (lptbus_i2c_recover(choice.selector, &found) == LPTBUS_ERROR_NO_DEVICE) {
        throw setup_error(explain_missing_adapter(choice, session.sole_port()));
    }
    const bool held_from_the_outset = found.clocks == 0;
    if (found.state == LPTBUS_BUS_SCL_HELD && held_from_the_outset) {
        throw line_fault(std::string(kSclHeldLow) + ": clock pulses cannot free the bus; " + kSclAdvice);
    }
    if (found.state == LPTBUS_BUS_FREE) {
        // Both lines high, yet the probe may have turned the port down.
        if (opened == 0) throw setup_error(explain_missing_adapter(choice, session.sole_port()));
        out << "port " << hex_port(found.port) << ": SDA reads high, the bus is free; nothing to recover\n";
        return kExitOk;
    }

    out << "port " << hex_port(found.port) << ": SDA held low; clocking SCL until it is let go\n";
    report_pulses(out, found);
    const bool stop_sent = found.released != 0;
    if (found.state == LPTBUS_BUS_SCL_HELD && !stop_sent) {
        throw line_fault("SCL stays low after clock " + std::to_string(found.clocks) +
                         ": something holds it too; " + kSclAdvice);
    }
    if (found.state != LPTBUS_BUS_FREED && stop_sent) {
        throw line_fault(std::string("the bus is still not free after the STOP; ") + kSclAdvice);
    }
    if (found.state == LPTBUS_BUS_SDA_HELD) {
        throw line_fault("SDA still low after " + pulses(LPTBUS_RECOVERY_CLOCKS) +
                         ": something holds it for good (a short to ground?); " + kSclAdvice);
    }

    // SDA is free, so the probe passes now.
    const int freed = init_iic(choice.selector);
    session.set_open_port(freed);
    if (freed == 0) throw setup_error(explain_missing_adapter(choice, session.sole_port()));
    out << "STOP sent: the bus is free after " << pulses(found.released) << '\n';
    return kExitOk;
}

}  // namespace

void add_bus_check_commands(CLI::App& app, CommandChoice& choice)
{
    app.add_subcommand("selftest", "Check that SDA and SCL can be pulled low and released, one at a time")
        ->callback([&choice] { choice.action = selftest; });
    app.add_subcommand("recover", "Free a bus whose SDA a slave holds low: up to nine clocks, then a STOP")
        ->callback([&choice] { choice.action = recover; });
}

}  // namespace lptbus::tool
