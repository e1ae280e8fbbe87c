#include "sim/trace/vcd_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>

namespace lptbus::sim::trace {

namespace {

// The buffer goes to the stream in blocks of about this size.
constexpr std::size_t kFlushBytes = 64 * 1024;
// Room for one time stamp and one value change.
constexpr std::size_t kLongestEntry = 32;
constexpr std::size_t kBufferBytes = kFlushBytes + kLongestEntry;

constexpr std::string_view kScope = "bench";

// A time stamp's last six digits, nanoseconds within its millisecond, are
// written two at a time from a table of the hundred digit pairs.
constexpr std::uint64_t kNsPerMillisecond = 1'000'000;
constexpr std::uint32_t kPairSpan = 100;
constexpr std::uint32_t kTwoPairSpan = kPairSpan * kPairSpan;

constexpr std::array<char, 2 * kPairSpan> kDigitPairs = [] {
    std::array<char, 2 * kPairSpan> pairs{};
    for (std::uint32_t n = 0; n < kPairSpan; ++n) {
        pairs[2 * n] = static_cast<char>('0' + n / 10);
        pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
    }
    return pairs;
}();

char* put_pair(char* at, std::uint32_t pair)
{
    std::memcpy(at, &kDigitPairs[2 * pair], 2);
    return at + 2;
}

// One printable identifier character per signal, in the order of Signal.
constexpr char identifier(Signal signal)
{
    return static_cast<char>('!' + static_cast<int>(signal));
}

}  // namespace

VcdWriter::VcdWriter(std::ostream& out, const SignalLevels& levels, std::uint64_t start_ns)
    : out_(out), buffer_(std::make_unique<char[]>(kBufferBytes)), levels_(levels), time_ns_(start_ns)
{
    append("$timescale 1 ns $end\n$scope module ");
    append(kScope);
    append(" $end\n");
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        const auto signal = static_cast<Signal>(i);
        const char id[] = {identifier(signal), ' '};
        append("$var wire 1 ");
        append({id, sizeof id});
        append(signal_name(signal));
        append(" $end\n");
    }
    append("$upscope $end\n$enddefinitions $end\n");
    append_time(start_ns);
    append("$dumpvars\n");
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        append_value(static_cast<Signal>(i), levels_[i]);
    }
    append("$end\n");
}

VcdWriter::~VcdWriter()
{
    flush();
}

// The hot path: a change written in place, with one check for a full
// block; a change at a new time has its time stamp first.
void VcdWriter::on_signal(std::uint64_t time_ns, Signal signal, bool level)
{
    bool& current = levels_[static_cast<std::size_t>(signal)];
    if (current == level) return;
    if (time_ns != time_ns_) return on_signal_at_new_time(time_ns, signal, level);
    current = level;
    append_value(signal, level);
}

void VcdWriter::on_signal_at_new_time(std::uint64_t time_ns, Signal signal, bool level)
{
    levels_[static_cast<std::size_t>(signal)] = level;
    time_ns_ = time_ns;
    char* const at = put_time(buffer_.get() + used_, time_ns);
    used_ = static_cast<std::size_t>(put_value(at, signal, level) - buffer_.get());
    if (used_ >= kFlushBytes) flush();
}

void VcdWriter::finish(std::uint64_t end_ns)
{
    time_ns_ = std::max(end_ns, time_ns_ + 1);
    append_time(time_ns_);
    flush();
}

void VcdWriter::flush()
{
    out_.write(buffer_.get(), static_cast<std::streamsize>(used_));
    out_.flush();
    used_ = 0;
}

// Text of any length, in pieces that leave room for one more entry.
void VcdWriter::append(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t piece = std::min(text.size(), kFlushBytes - used_);
        std::copy_n(text.data(), piece, buffer_.get() + used_);
        used_ += piece;
        text.remove_prefix(piece);
        if (used_ >= kFlushBytes) flush();
    }
}

// Each entry below fits in the room kept after the block: written in
// place, then the block goes once it is full.
void VcdWriter::append_time(std::uint64_t time_ns)
{
    used_ = static_cast<std::size_t>(put_time(buffer_.get() + used_, time_ns) - buffer_.get());
    if (used_ >= kFlushBytes) flush();
}

void VcdWriter::append_value(Signal signal, bool level)
{
    used_ = static_cast<std::size_t>(put_value(buffer_.get() + used_, signal, level) - buffer_.get());
    if (used_ >= kFlushBytes) flush();
}

// A time stamp line; returns where it ends.
char* VcdWriter::put_time(char* at, std::uint64_t time_ns)
{
    if (time_ns < millisecond_start_ns_ || time_ns >= millisecond_end_ns_) {
        return put_time_in_new_millisecond(at, time_ns);
    }
    at[0] = '#';
    // The whole array, whatever its length: a fixed copy is cheaper, and
    // the entry's room holds it with the '#', six digits and the newline.
    static_assert(sizeof millisecond_digits_ + 8 <= kLongestEntry);
    std::memcpy(at + 1, millisecond_digits_.data(), millisecond_digits_.size());
    const auto within = static_cast<std::uint32_t>(time_ns - millisecond_start_ns_);
    char* end = at + 1 + millisecond_length_;
    end = put_pair(end, within / kTwoPairSpan);
    end = put_pair(end, within / kPairSpan % kPairSpan);
    end = put_pair(end, within % kPairSpan);
    *end = '\n';
    return end + 1;
}

// The first millisecond has no digits above the last six to keep.
char* VcdWriter::put_time_in_new_millisecond(char* at, std::uint64_t time_ns)
{
    if (time_ns < kNsPerMillisecond) {
        at[0] = '#';
        char* const end = std::to_chars(at + 1, at + kLongestEntry, time_ns).ptr;
        *end = '\n';
        return end + 1;
    }
    const std::uint64_t milliseconds = time_ns / kNsPerMillisecond;
    millisecond_start_ns_ = milliseconds * kNsPerMillisecond;
    millisecond_end_ns_ = millisecond_start_ns_ + kNsPerMillisecond;
    char* const digits = millisecond_digits_.data();
    millisecond_length_ = static_cast<std::size_t>(
        std::to_chars(digits, digits + millisecond_digits_.size(), milliseconds).ptr - digits);
    return put_time(at, time_ns);
}

char* VcdWriter::put_value(char* at, Signal signal, bool level)
{
    at[0] = level ? '1' : '0';
    at[1] = identifier(signal);
    at[2] = '\n';
    return at + 3;
}

}  // namespace lptbus::sim::trace
