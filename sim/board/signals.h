// The wires of the virtual bench that can be watched from outside: the two
// resolved bus nets, the adapter's own drivers, its interrupt input, the
// display's lines as its expander's pins drive them (whatever the wiring)
// and the display's busy flag. A listener hears of a signal only when its
// level changes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lptbus::sim {

enum class Signal : std::uint8_t {
    Scl,             // resolved SCL net
    Sda,             // resolved SDA net
    AdapterScl,      // adapter's SCL driver: 1 = pulling low
    AdapterSda,      // adapter's SDA driver: 1 = pulling low
    Interrupt,       // adapter's interrupt input (status bit 5 as read)
    E,               // the display's lines: E (P0 in the classic wiring)
    RW,              // R/W (P1)
    RS,              // RS (P2)
    BL,              // backlight (P3)
    DB4,             // DB4-DB7 (P4-P7)
    DB5,
    DB6,
    DB7,
    Busy,            // display's busy flag
    Count
};

constexpr std::string_view signal_name(Signal s)
{
    constexpr std::string_view names[] = {"scl", "sda", "adapter_scl", "adapter_sda", "int",
                                          "E",   "RW",  "RS",          "BL",          "DB4",
                                          "DB5", "DB6", "DB7",         "busy"};
    return names[static_cast<std::size_t>(s)];
}

// One bit per Signal.
constexpr std::uint32_t signal_bit(Signal s)
{
    return std::uint32_t{1} << static_cast<unsigned>(s);
}

inline constexpr std::uint32_t kEverySignal = signal_bit(Signal::Count) - 1;
static_assert(static_cast<int>(Signal::Scl) == 0 && static_cast<int>(Signal::Sda) == 1,
              "an adapter step keeps its net's change in two bits");

// A change as a log keeps it: its time and its code. A code below
// kAdapterStep is one signal's change (change_code); with kAdapterStep set
// it is an adapter step: the adapter's two drivers as a port write moved
// them, then the first bus net that moved with them (its change_code in the
// lowest two bits) unless kStepNoNet says none did, at one time and in that
// order, so that a listener takes the usual port write, two or three
// changes, as one entry.
struct LoggedChange {
    std::uint64_t time_ns;
    std::uint8_t code;
};

inline constexpr unsigned kCodeBits = 8;

constexpr std::uint8_t change_code(Signal signal, bool level)
{
    return static_cast<std::uint8_t>(2 * static_cast<unsigned>(signal) + (level ? 1U : 0U));
}

// The bits of an adapter step's code.
inline constexpr std::uint8_t kStepNet = 0x03;            // the net's change_code (SCL or SDA)
inline constexpr std::uint8_t kStepAdapterScl = 0x04;     // adapter_scl changed,
inline constexpr std::uint8_t kStepAdapterSclLow = 0x08;  // to pulling low
inline constexpr std::uint8_t kStepAdapterSda = 0x10;
inline constexpr std::uint8_t kAdapterStep = 0x20;        // above every change_code
inline constexpr std::uint8_t kStepAdapterSdaLow = 0x40;
inline constexpr std::uint8_t kStepNoNet = 0x80;          // neither net moved

// The code of an adapter step that moves these drivers to these levels
// (true: pulling low); kStepNet and kStepNoNet are left to the net.
constexpr std::uint8_t adapter_step(bool scl_moved, bool scl_low, bool sda_moved, bool sda_low)
{
    return static_cast<std::uint8_t>(kAdapterStep | (scl_moved ? kStepAdapterScl : 0) |
                                     (scl_moved && scl_low ? kStepAdapterSclLow : 0) |
                                     (sda_moved ? kStepAdapterSda : 0) | (sda_moved && sda_low ? kStepAdapterSdaLow : 0));
}

constexpr LoggedChange logged_change(std::uint64_t time_ns, std::uint8_t code)
{
    return LoggedChange{time_ns, code};
}

constexpr std::uint64_t logged_time(const LoggedChange& change)
{
    return change.time_ns;
}

constexpr std::uint8_t logged_code(const LoggedChange& change)
{
    return change.code;
}

// Calls f(time_ns, signal, level) for each change an entry holds, in order.
template <typename F>
constexpr void for_each_change(const LoggedChange& change, F&& f)
{
    const std::uint64_t time_ns = logged_time(change);
    const std::uint8_t code = logged_code(change);
    if ((code & kAdapterStep) == 0) {
        f(time_ns, static_cast<Signal>(code / 2), (code & 1) != 0);
        return;
    }
    if ((code & kStepAdapterScl) != 0) f(time_ns, Signal::AdapterScl, (code & kStepAdapterSclLow) != 0);
    if ((code & kStepAdapterSda) != 0) f(time_ns, Signal::AdapterSda, (code & kStepAdapterSdaLow) != 0);
    if ((code & kStepNoNet) == 0) f(time_ns, static_cast<Signal>((code & kStepNet) / 2), (code & 1) != 0);
}

// Changes kept for a listener that takes them in batches: the bench appends
// each one with two stores, no call, and hands the batch over when the log is
// full. A listener whose work per change is a few instructions spends most
// of a call per change on the call itself; in a batch its state stays in
// registers from one change to the next. The entries live in the log
// itself: no allocation, and its end is a fixed distance from it.
class SignalLog {
public:
    static constexpr std::size_t kCapacity = 1024;

    SignalLog() : next_(entries_), end_(entries_ + kCapacity) {}
    SignalLog(const SignalLog& other) : next_(entries_ + other.size()), end_(entries_ + kCapacity)
    {
        std::copy_n(other.entries_, other.size(), entries_);
    }
    SignalLog& operator=(const SignalLog& other)
    {
        if (this == &other) return *this;
        std::copy_n(other.entries_, other.size(), entries_);
        next_ = entries_ + other.size();
        return *this;
    }
    ~SignalLog() = default;

    // True when the log is full and must be taken.
    bool append(const LoggedChange& change)
    {
        *next_++ = change;
        return next_ == end_;
    }

    // The changes logged so far, oldest first; the log is empty again (the
    // span stays valid until the next append).
    std::span<const LoggedChange> take()
    {
        const std::size_t taken = size();
        next_ = entries_;
        return {entries_, taken};
    }

    std::size_t size() const { return static_cast<std::size_t>(next_ - entries_); }
    bool empty() const { return next_ == entries_; }

private:
    LoggedChange entries_[kCapacity];  // written before they are read: left uninitialised
    LoggedChange* next_;  // where the next change goes
    LoggedChange* end_;   // entries_ + kCapacity, kept: a compare with memory, no address to work out
};

class SignalListener {
public:
    virtual ~SignalListener() = default;
    virtual void on_signal(std::uint64_t time_ns, Signal signal, bool level) = 0;
    // A batch of changes in time order; one on_signal each unless the
    // listener does better.
    virtual void on_signals(std::span<const LoggedChange> changes)
    {
        for (const LoggedChange& change : changes) {
            for_each_change(change, [this](std::uint64_t time_ns, Signal signal, bool level) {
                on_signal(time_ns, signal, level);
            });
        }
    }
    // A listener that takes its changes in batches gives the bench its log
    // (asked once, when it is added): the bench appends to it and calls
    // on_signals with what it holds when it is full and when the listener is
    // removed. Between those the listener takes the log itself before it
    // answers anything.
    virtual SignalLog* signal_log() { return nullptr; }
    // The signals it hears (signal_bit each), asked once when it is added:
    // the others cost it nothing.
    virtual std::uint32_t signals() const { return kEverySignal; }
    // The adapter moved SDA or SCL while it had released SCL and a device
    // still held SCL low: a master that does not read SCL back went on
    // through a clock stretch, or one that did gave up waiting. Every
    // listener hears of it, whatever signals() says.
    virtual void on_missed_stretch(std::uint64_t /*time_ns*/) {}
};

}  // namespace lptbus::sim
