// Writes the bench's signals as a value change dump (VCD) that waveform
// viewers and logic-analyser decoders read: one 1-bit wire per signal, named
// as signal_name() gives it, on a 1 ns time scale of simulated time.
#pragma once

#include "sim/board/signals.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

namespace lptbus::sim::trace {

inline constexpr std::size_t kSignalCount = static_cast<std::size_t>(Signal::Count);

using SignalLevels = std::array<bool, kSignalCount>;

class VcdWriter : public SignalListener {
public:
    // Writes the header and every signal's level at start_ns at once.
    VcdWriter(std::ostream& out, const SignalLevels& levels, std::uint64_t start_ns = 0);
    ~VcdWriter() override;
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    // Changes arrive in time order; a change to the level a signal already
    // has is left out. On a bench they come in batches (SignalLog), where
    // the bench has left such changes out already.
    void on_signal(std::uint64_t time_ns, Signal signal, bool level) override;
    void on_signals(std::span<const LoggedChange> changes) override;
    SignalLog* signal_log() override { return &log_; }

    // Closes the dump with a last time stamp, no earlier than 1 ns after
    // the last change: decoders act on a change only once time moves past it.
    void finish(std::uint64_t end_ns);

    // Hands everything buffered so far to the stream.
    void flush();

private:
    // A time stamp's text is kept from one to the next: '#' and the digits
    // above the last four, and the last four as a number. Time only moves
    // on, mostly by a few port accesses: the last four digits come from a
    // table, and the digits above them change by a carry, one digit mostly.
    static constexpr std::uint64_t kLowSpan = 10'000;
    static constexpr std::size_t kStampTextBytes = 16;  // '#' and up to 15 digits, copied whole
    struct Stamp {
        std::uint32_t low;        // the time's last four digits, as a number
        std::uint32_t high_end;   // where the kept text ends
        std::uint64_t step_span;  // a step below it is added on; 0: no text kept
    };

    void catch_up();
    void write_out();
    void append(std::string_view text);
    void append_time(std::uint64_t time_ns);
    void append_change(std::uint8_t code);
    // Out of line, so that the usual time stamp saves no registers: a time
    // stamp from scratch, its text kept for the next.
    struct NewStamp {
        char* end;  // of the stamp written
        Stamp stamp;
    };
    [[gnu::noinline]] static NewStamp put_new_stamp(char* at, char* text, std::uint64_t time_ns);

    std::ostream& out_;
    SignalLog log_;
    // Filled in place and handed on in blocks: a change costs a few stores.
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::uint32_t levels_ = 0;  // bit per Signal (signal_bit)
    std::uint64_t time_ns_;
    Stamp stamp_{0, 0, 0};
    std::array<char, kStampTextBytes> stamp_text_{};
};

}  // namespace lptbus::sim::trace
