// The I2C bus behind the fake port: PCF8574-like expanders that acknowledge,
// latch written bytes and answer reads, and a log of every transaction the
// master made, so tests read like "the expander at 0x70 received 0x38".
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fake_port.h"

namespace lptbus::test {

struct Expander {
    int latch = 0xFF;
    bool acknowledges_data = true;
    std::deque<bool> data_acks;  // per data byte, ahead of acknowledges_data
    std::vector<int> received;  // data bytes written to it, acknowledged or not
    int reads = 0;
    // Pin levels while the latch holds the given byte; by default the latch.
    std::function<int(int latch)> pins;
};

class ScriptedBus {
public:
    explicit ScriptedBus(FakePort &port);

    Expander &add_expander(int sub_address);
    Expander &expander(int sub_address) { return expanders_.at(sub_address); }

    // One line per transaction: "S 70 A 38 A P", "S 71 A FF N P", "S 7E N".
    const std::vector<std::string> &transactions() const { return transactions_; }
    std::vector<std::string> take_transactions();

private:
    enum class State { Idle, ReceiveByte, AckToMaster, SendByte, AckFromMaster, Ignore };

    void on_bus_change(bool scl, bool master_sda);
    void on_start();
    void on_stop();
    void on_scl_rise(bool sda);
    void on_scl_fall();
    void byte_received();
    void log(const std::string &text);

    std::map<int, Expander> expanders_;  // by 7-bit address
    std::vector<std::string> transactions_;
    State state_ = State::Idle;
    bool scl_ = true;
    bool sda_ = true;
    bool pulling_sda_ = false;
    int bits_ = 0;
    int shift_ = 0;
    bool first_byte_ = false;
    bool acknowledging_ = false;
    Expander *addressed_ = nullptr;
    bool reading_ = false;
    bool clock_seen_ = false;
};

// An HD44780 behind the expander at sub-address 0, as far as the link reads
// it: status bytes (busy flag and address counter) and data bytes, each given
// out as two halves on P7..P4 while E and R/W are high.
class ScriptedDisplay {
public:
    explicit ScriptedDisplay(Expander &expander);

    std::deque<int> statuses;  // the last one repeats
    int status = 0x00;
    std::deque<int> data;      // characters read from display RAM, in order

private:
    int pins(int latch);
    bool high_half_ = true;
    int current_ = 0;
};

}  // namespace lptbus::test
