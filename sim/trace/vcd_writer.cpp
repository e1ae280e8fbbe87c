#include "sim/trace/vcd_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ostream>

namespace lptbus::sim::trace {

namespace {

// The buffer goes to the stream in blocks of about this size.
constexpr std::size_t kFlushBytes = 64 * 1024;
// Room for one time stamp and one entry's value changes (at most 22 and 9
// bytes), with the bytes their fixed copies write beyond them.
constexpr std::size_t kLongestEntry = 64;
// A whole batch of entries fits after a block that is not yet full: the
// block is checked once a batch.
constexpr std::size_t kBatchBytes = 32 * SignalLog::kCapacity;
constexpr std::size_t kBufferBytes = kFlushBytes + kBatchBytes + kLongestEntry;

constexpr std::string_view kScope = "bench";

// A time stamp's last four digits, from a table of the ten thousand digit
// quadruples, each in one four-byte store.
constexpr std::uint32_t kQuadSpan = 10'000;
constexpr std::size_t kQuadBytes = 4;

constexpr std::array<char, kQuadBytes * kQuadSpan> kDigitQuads = [] {
    std::array<char, kQuadBytes * kQuadSpan> quads{};
    for (std::uint32_t n = 0; n < kQuadSpan; ++n) {
        quads[kQuadBytes * n] = static_cast<char>('0' + n / 1000);
        quads[kQuadBytes * n + 1] = static_cast<char>('0' + n / 100 % 10);
        quads[kQuadBytes * n + 2] = static_cast<char>('0' + n / 10 % 10);
        quads[kQuadBytes * n + 3] = static_cast<char>('0' + n % 10);
    }
    return quads;
}();

// One printable identifier character per signal, in the order of Signal.
constexpr char identifier(Signal signal)
{
    return static_cast<char>('!' + static_cast<int>(signal));
}

// The value change lines of every logged code (LoggedChange): one line,
// "0!\n" or "1!\n", for a signal's change; up to three for an adapter step.
// Each entry goes in one 16-byte store, its lines first; the bytes after
// them are overwritten by what follows.
struct ChangeText {
    std::array<char, 12> lines;
    std::uint16_t flips;  // the signals it changes (signal_bit each)
    std::uint8_t length;  // of its lines
    std::uint8_t unused;
};
static_assert(sizeof(ChangeText) == 16);
constexpr std::size_t kCodes = std::size_t{1} << kCodeBits;

constexpr std::array<ChangeText, kCodes> kChangeTexts = [] {
    std::array<ChangeText, kCodes> texts{};
    for (std::size_t code = 0; code < kCodes; ++code) {
        if (code >= 2 * kSignalCount && (code & kAdapterStep) == 0) continue;  // no such code
        ChangeText& text = texts[code];
        for_each_change(logged_change(0, static_cast<std::uint8_t>(code)),
                        [&text](std::uint64_t, Signal signal, bool level) {
                            text.lines[text.length++] = level ? '1' : '0';
                            text.lines[text.length++] = identifier(signal);
                            text.lines[text.length++] = '\n';
                            text.flips = static_cast<std::uint16_t>(text.flips | signal_bit(signal));
                        });
    }
    return texts;
}();

// The whole entry: its lines and a few bytes that the next store overwrites.
char* put_change(char* at, std::uint8_t code)
{
    const ChangeText& text = kChangeTexts[code];
    std::memcpy(at, &text, sizeof text);
    return at + text.length;
}

// The kept text, whatever its length (a fixed copy is cheaper), then the
// last four digits and the newline.
template <std::size_t kTextBytes>
char* put_stamp(char* at, const char* text, std::uint32_t high_end, std::uint32_t low)
{
    std::memcpy(at, text, kTextBytes);
    char* const end = at + high_end;
    std::memcpy(end, &kDigitQuads[kQuadBytes * low], kQuadBytes);
    end[kQuadBytes] = '\n';
    return end + kQuadBytes + 1;
}

// Adds one to the kept digits; false when they were all nines (the text
// grows a digit: written afresh).
bool carry_into(char* text, std::uint32_t high_end)
{
    char* digit = text + high_end - 1;
    while (*digit == '9') *digit-- = '0';
    if (digit == text) return false;  // at the '#' 
    ++*digit;
    return true;
}

}  // namespace

VcdWriter::VcdWriter(std::ostream& out, const SignalLevels& levels, std::uint64_t start_ns)
    : out_(out), buffer_(std::make_unique<char[]>(kBufferBytes)), time_ns_(start_ns)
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
        const auto signal = static_cast<Signal>(i);
        if (levels[i]) levels_ |= signal_bit(signal);
        append_change(change_code(signal, levels[i]));
    }
    append("$end\n");
}

VcdWriter::~VcdWriter()
{
    flush();
}

void VcdWriter::on_signal(std::uint64_t time_ns, Signal signal, bool level)
{
    catch_up();
    if (((levels_ & signal_bit(signal)) != 0) == level) return;
    const LoggedChange change = logged_change(time_ns, change_code(signal, level));
    on_signals({&change, 1});
}

void VcdWriter::catch_up()
{
    if (!log_.empty()) on_signals(log_.take());
}

// The hot path: each entry's lines written in place from a table; an entry
// at a new time has its time stamp first. The block is checked once a batch.
// The writer's state lives in locals through the batch: a store through
// the buffer's char pointer may alias any member, which the compiler would
// otherwise reload after every one.
void VcdWriter::on_signals(std::span<const LoggedChange> changes)
{
    while (changes.size() > SignalLog::kCapacity) {
        on_signals(changes.first(SignalLog::kCapacity));
        changes = changes.subspan(SignalLog::kCapacity);
    }
    if (used_ >= kFlushBytes) write_out();
    char* const buffer = buffer_.get();
    char* at = buffer + used_;
    std::uint64_t time_ns = time_ns_;
    std::uint32_t levels = levels_;
    Stamp stamp = stamp_;
    for (const LoggedChange& change : changes) {
        const std::uint64_t change_ns = logged_time(change);
        if (change_ns != time_ns) {
            const std::uint64_t step = change_ns - time_ns;
            const std::uint64_t low = stamp.low + step;
            time_ns = change_ns;
            if (step < stamp.step_span && (low < kLowSpan || carry_into(stamp_text_.data(), stamp.high_end))) {
                stamp.low = static_cast<std::uint32_t>(low < kLowSpan ? low : low - kLowSpan);
                at = put_stamp<kStampTextBytes>(at, stamp_text_.data(), stamp.high_end, stamp.low);
            } else {
                const NewStamp fresh = put_new_stamp(at, stamp_text_.data(), time_ns);
                at = fresh.end;
                stamp = fresh.stamp;
            }
        }
        const ChangeText& text = kChangeTexts[logged_code(change)];
        std::memcpy(at, &text, sizeof text);
        at += text.length;
        levels ^= text.flips;
    }
    used_ = static_cast<std::size_t>(at - buffer);
    time_ns_ = time_ns;
    levels_ = levels;
    stamp_ = stamp;
}

void VcdWriter::finish(std::uint64_t end_ns)
{
    catch_up();
    time_ns_ = std::max(end_ns, time_ns_ + 1);
    append_time(time_ns_);
    write_out();
}

void VcdWriter::flush()
{
    catch_up();
    write_out();
}

void VcdWriter::write_out()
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
        if (used_ >= kFlushBytes) write_out();
    }
}

// Each entry below fits in the room kept after the block: written in
// place, then the block goes once it is full.
void VcdWriter::append_time(std::uint64_t time_ns)
{
    const NewStamp fresh = put_new_stamp(buffer_.get() + used_, stamp_text_.data(), time_ns);
    stamp_ = fresh.stamp;
    used_ = static_cast<std::size_t>(fresh.end - buffer_.get());
    if (used_ >= kFlushBytes) write_out();
}

void VcdWriter::append_change(std::uint8_t code)
{
    used_ = static_cast<std::size_t>(put_change(buffer_.get() + used_, code) - buffer_.get());
    if (used_ >= kFlushBytes) write_out();
}

// A time below kLowSpan, or with more digits than the kept text holds, is
// written as it is and keeps no text: the next stamp is written afresh too.
VcdWriter::NewStamp VcdWriter::put_new_stamp(char* at, char* text, std::uint64_t time_ns)
{
    constexpr std::uint64_t kKeptDigitsEnd = 1'000'000'000'000'000;  // 10^15: 15 digits above the last four
    if (time_ns < kLowSpan || time_ns / kLowSpan >= kKeptDigitsEnd) {
        at[0] = '#';
        char* const end = std::to_chars(at + 1, at + kLongestEntry, time_ns).ptr;
        *end = '\n';
        return NewStamp{end + 1, Stamp{0, 0, 0}};
    }
    text[0] = '#';
    const auto high_end = static_cast<std::uint32_t>(
        std::to_chars(text + 1, text + kStampTextBytes, time_ns / kLowSpan).ptr - text);
    const auto low = static_cast<std::uint32_t>(time_ns % kLowSpan);
    return NewStamp{put_stamp<kStampTextBytes>(at, text, high_end, low), Stamp{low, high_end, kLowSpan}};
}

}  // namespace lptbus::sim::trace
