// A parallel port with the adapter on it, as the tests see it: every access
// the library makes is logged, status bytes can be scripted, and the
// adapter's open-collector lines can be held low from the bus side.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lptbus.h"

namespace lptbus::test {

struct Access {
    enum Kind : char { Read = 'R', Write = 'W' };
    Kind kind;
    int address;
    int value;
    bool operator==(const Access &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Access &access);

inline Access rd(int address, int value) { return {Access::Read, address, value}; }
inline Access wr(int address, int value) { return {Access::Write, address, value}; }

class FakePort {
public:
    static constexpr int kLpt1 = 0x378;
    static constexpr int kReservedStatusBits = 0x07;  // read 1 on real ports

    FakePort();
    ~FakePort();
    FakePort(const FakePort &) = delete;
    FakePort &operator=(const FakePort &) = delete;

    // Which ports have the adapter (default: 0x378), and with a working loop-back.
    std::set<int> adapters = {kLpt1};
    bool loopback_broken = false;

    // Bytes returned by the next status reads instead of the adapter's inputs.
    std::deque<int> scripted_status;

    // Bus side of the adapter: SCL held low for the next k status reads, or
    // for ever; SDA held low by the bus.
    int scl_low_for_reads = 0;
    bool scl_stuck_low = false;
    bool sda_stuck_low = false;
    bool interrupt = false;

    // What a slave on the bus does: hears every data-register write with the
    // resulting master drivers, and may hold SDA low.
    std::function<void(bool scl_released, bool sda_released)> on_bus_change;
    std::function<bool()> slave_holds_sda;

    // Register contents per port; the data lines read back what was written.
    std::map<int, int> control;  // by base address
    std::map<int, int> data;
    int data_input = 0x5A;  // what the data lines carry while turned to input

    std::vector<Access> accesses;
    std::string console;
    std::vector<int> sleeps;

    // Accesses since the last call, and forget them.
    std::vector<Access> take();

    int status_reads() const;
    std::vector<int> data_writes() const;

    int read(int address);
    void write(int address, int value);

private:
    int adapter_status(int base);
    bool sda_low(int base) const;
    bool scl_low(int base);
};

// The library's internal port state, reset between tests.
void reset_library_state();

// A test that starts with the adapter found on 0x378 and an empty log.
class OpenPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(init_iic(1), FakePort::kLpt1);
        port.take();
    }
    FakePort port;
};

}  // namespace lptbus::test
