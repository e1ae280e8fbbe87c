#include "scripted_bus.h"

#include <cstdio>

namespace lptbus::test {

namespace {

constexpr int kWriteBase = 0x70;
constexpr int kBitsPerByte = 8;

std::string hex(int value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

}  // namespace

ScriptedBus::ScriptedBus(FakePort &port)
{
    port.on_bus_change = [this](bool scl, bool sda) { on_bus_change(scl, sda); };
    port.slave_holds_sda = [this] { return pulling_sda_; };
}

Expander &ScriptedBus::add_expander(int sub_address)
{
    return expanders_[(kWriteBase >> 1) + sub_address];
}

std::vector<std::string> ScriptedBus::take_transactions()
{
    std::vector<std::string> taken;
    taken.swap(transactions_);
    return taken;
}

void ScriptedBus::log(const std::string &text)
{
    if (transactions_.empty()) transactions_.emplace_back();
    std::string &line = transactions_.back();
    if (!line.empty()) line += ' ';
    line += text;
}

void ScriptedBus::on_bus_change(bool scl, bool master_sda)
{
    const bool sda = master_sda && !pulling_sda_;
    if (scl_ && scl && sda_ && !sda) {
        sda_ = sda;
        on_start();
    } else if (scl_ && scl && !sda_ && sda) {
        sda_ = sda;
        on_stop();
    } else if (!scl_ && scl) {
        scl_ = scl;
        sda_ = sda;
        on_scl_rise(sda);
    } else if (scl_ && !scl) {
        scl_ = scl;
        sda_ = sda;
        on_scl_fall();
    }
    scl_ = scl;
    sda_ = master_sda && !pulling_sda_;
}

void ScriptedBus::on_start()
{
    if (state_ == State::Idle || transactions_.empty()) {
        transactions_.emplace_back();
    }
    log("S");
    state_ = State::ReceiveByte;
    bits_ = 0;
    shift_ = 0;
    first_byte_ = true;
    pulling_sda_ = false;
    addressed_ = nullptr;
    clock_seen_ = false;
}

void ScriptedBus::on_stop()
{
    if (state_ != State::Idle) log("P");
    state_ = State::Idle;
    pulling_sda_ = false;
}

void ScriptedBus::on_scl_rise(bool sda)
{
    clock_seen_ = true;
    switch (state_) {
    case State::ReceiveByte:
        shift_ = (shift_ << 1) | (sda ? 1 : 0);
        ++bits_;
        break;
    case State::SendByte:
        ++bits_;
        break;
    case State::AckFromMaster:
        log(sda ? "N" : "A");
        acknowledging_ = !sda;
        break;
    case State::AckToMaster:
        log(sda ? "N" : "A");
        break;
    default:
        break;
    }
}

void ScriptedBus::byte_received()
{
    log(hex(shift_));
    if (first_byte_) {
        const auto found = expanders_.find(shift_ >> 1);
        addressed_ = found == expanders_.end() ? nullptr : &found->second;
        reading_ = (shift_ & 1) != 0;
        acknowledging_ = addressed_ != nullptr;
    } else {
        addressed_->received.push_back(shift_);
        acknowledging_ = addressed_->acknowledges_data;
        if (!addressed_->data_acks.empty()) {
            acknowledging_ = addressed_->data_acks.front();
            addressed_->data_acks.pop_front();
        }
        if (acknowledging_) addressed_->latch = shift_;
    }
    pulling_sda_ = acknowledging_;
    state_ = State::AckToMaster;
}

void ScriptedBus::on_scl_fall()
{
    if (!clock_seen_) return;  // the fall that ends a START
    switch (state_) {
    case State::ReceiveByte:
        if (bits_ == kBitsPerByte) byte_received();
        break;
    case State::AckToMaster:
        pulling_sda_ = false;
        if (!acknowledging_) {
            state_ = State::Ignore;
        } else if (first_byte_ && reading_) {
            first_byte_ = false;
            Expander &chip = *addressed_;
            ++chip.reads;
            shift_ = chip.pins ? chip.pins(chip.latch) : chip.latch;
            log(hex(shift_));
            bits_ = 0;
            state_ = State::SendByte;
            pulling_sda_ = (shift_ & 0x80) == 0;
        } else {
            first_byte_ = false;
            bits_ = 0;
            shift_ = 0;
            state_ = State::ReceiveByte;
        }
        break;
    case State::SendByte:
        if (bits_ == kBitsPerByte) {
            pulling_sda_ = false;
            state_ = State::AckFromMaster;
        } else {
            pulling_sda_ = ((shift_ << bits_) & 0x80) == 0;
        }
        break;
    case State::AckFromMaster:
        state_ = State::Ignore;  // one byte per read is all an expander test needs
        break;
    default:
        break;
    }
}

ScriptedDisplay::ScriptedDisplay(Expander &expander)
{
    expander.pins = [this](int latch) { return pins(latch); };
}

int ScriptedDisplay::pins(int latch)
{
    constexpr int kEnable = 0x01;
    constexpr int kReadWrite = 0x02;
    constexpr int kRegisterSelect = 0x04;
    constexpr int kLowPins = 0x0F;
    if ((latch & (kEnable | kReadWrite)) != (kEnable | kReadWrite)) return latch;
    if (high_half_) {
        if ((latch & kRegisterSelect) != 0) {
            current_ = data.empty() ? 0 : data.front();
            if (!data.empty()) data.pop_front();
        } else {
            if (!statuses.empty()) {
                status = statuses.front();
                statuses.pop_front();
            }
            current_ = status;
        }
    }
    const int half = high_half_ ? (current_ & 0xF0) : ((current_ << 4) & 0xF0);
    high_half_ = !high_half_;
    return (latch & kLowPins) | (half & latch);
}

}  // namespace lptbus::test
