#include "sim/trace/vcd_writer.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace lptbus::sim::trace {

namespace {

// The buffer goes to the stream in blocks of about this size.
constexpr std::size_t kFlushBytes = 64 * 1024;
// Room for one time stamp and one value change.
constexpr std::size_t kLongestEntry = 32;

constexpr std::string_view kScope = "bench";

// One printable identifier character per signal, in the order of Signal.
constexpr char identifier(Signal signal)
{
    return static_cast<char>('!' + static_cast<int>(signal));
}

}  // namespace

VcdWriter::VcdWriter(std::ostream& out, const SignalLevels& levels, std::uint64_t start_ns)
    : out_(out), levels_(levels), time_ns_(start_ns)
{
    buffer_.reserve(kFlushBytes + kLongestEntry);
    buffer_ += "$timescale 1 ns $end\n$scope module ";
    buffer_ += kScope;
    buffer_ += " $end\n";
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        const auto signal = static_cast<Signal>(i);
        buffer_ += "$var wire 1 ";
        buffer_ += identifier(signal);
        buffer_ += ' ';
        buffer_ += signal_name(signal);
        buffer_ += " $end\n";
    }
    buffer_ += "$upscope $end\n$enddefinitions $end\n";
    append_time(start_ns);
    buffer_ += "$dumpvars\n";
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        append_value(static_cast<Signal>(i), levels_[i]);
    }
    buffer_ += "$end\n";
}

VcdWriter::~VcdWriter()
{
    flush();
}

void VcdWriter::on_signal(std::uint64_t time_ns, Signal signal, bool level)
{
    bool& current = levels_[static_cast<std::size_t>(signal)];
    if (current == level) {
        return;
    }
    current = level;
    if (time_ns != time_ns_) {
        append_time(time_ns);
        time_ns_ = time_ns;
    }
    append_value(signal, level);
    if (buffer_.size() >= kFlushBytes) {
        flush();
    }
}

void VcdWriter::finish(std::uint64_t end_ns)
{
    time_ns_ = std::max(end_ns, time_ns_ + 1);
    append_time(time_ns_);
    flush();
}

void VcdWriter::flush()
{
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    out_.flush();
    buffer_.clear();
}

void VcdWriter::append_time(std::uint64_t time_ns)
{
    char text[kLongestEntry];
    text[0] = '#';
    const auto end = std::to_chars(text + 1, text + sizeof text, time_ns).ptr;
    *end = '\n';
    buffer_.append(text, static_cast<std::size_t>(end + 1 - text));
}

void VcdWriter::append_value(Signal signal, bool level)
{
    const char change[] = {level ? '1' : '0', identifier(signal), '\n'};
    buffer_.append(change, sizeof change);
}

}  // namespace lptbus::sim::trace
