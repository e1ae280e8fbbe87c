/*
 * Wraps one bench with a timing monitor that listens to its SCL and SDA lines, plus an optional
 * VCD file and the capture that writes into it. The constructor moves the bench past the display's
 * power-on time and then attaches the monitor; the destructor finishes any recording before it
 * detaches the monitor. report_text and report_json read the same sources: bus counts, a timing
 * verdict per bus mode, display violations counted by kind, busy timeouts found in the console
 * text, and addresses that nobody answered. stop_vcd drops the capture before it finishes the
 * file.
 */
#include "sim/library/bench_run.h"

#include <array>
#include <cstdio>
#include <sstream>

#include "sim/render/display_image.h"
#include "sim/render/svg_picture.h"

namespace lptbus::sim::library {

namespace {

// Matched as a substring of the bench's console text, so each printed occurrence counts once.
constexpr std::string_view kBusyTimeout = "TimeOut busy";
constexpr double kNsPerMs = 1e6;
constexpr double kHzPerKHz = 1e3;
// An address byte carries the device address in its upper seven bits and the read flag in bit 0,
// so 0x4F reads as address 0x27, read.
constexpr int kReadBit = 0x01;
constexpr int kAddressShift = 1;

struct KindName {
    Violation::Kind kind;
    std::string_view text;
    std::string_view key;
};

// The display's datasheet limits a program can break, as the report names them.
constexpr std::array<KindName, 6> kViolationNames = {{
    {Violation::Kind::WriteWhileBusy, "writes while busy", "write_while_busy"},
    {Violation::Kind::ReadWhileBusy, "data reads while busy", "read_while_busy"},
    {Violation::Kind::NibbleOutOfStep, "nibbles out of step", "nibble_out_of_step"},
    {Violation::Kind::ChangedWhileEHigh, "RS or R/W changed while E was high", "changed_while_e_high"},
    {Violation::Kind::NoSetupBeforeE, "RS or R/W without set-up time before E", "no_setup_before_e"},
    {Violation::Kind::ReadAfterWrite, "data reads right after a write", "read_after_write"},
}};

// Scans the display's whole violation list on each call, so the reports make one pass per kind
// they show.
std::uint64_t violations_of(const Hd44780& display, Violation::Kind kind)
{
    std::uint64_t count = 0;
    for (const Violation& v : display.violations()) count += v.kind == kind ? 1 : 0;
    return count;
}

// Keeps the part of the mode name before the first " (", so "X (y)" becomes "X"; when there is no
// " (", find returns npos and the whole name is kept.
std::string short_mode_name(BusMode mode)
{
    const std::string_view name = mode_limits(mode).name;
    return std::string(name.substr(0, name.find(" (")));
}

// "met" or "violated (tLOW, tSU;STA)"
std::string verdict(const trace::TimingMonitor& timing, BusMode mode)
{
    // Lists the broken parameters in the order of kTimingParameters, then adds a note if a clock
    // stretch was ignored, all separated by ", ".
    if (timing.meets(mode)) return "met";
    std::string broken;
    for (const TimingParameter parameter : kTimingParameters) {
        if (!timing.violation(mode, parameter)) continue;
        broken += (broken.empty() ? "" : ", ") + std::string(parameter_name(parameter));
    }
    if (timing.missed_stretches()) broken += (broken.empty() ? "" : ", ") + std::string("clock stretch ignored");
    return "violated (" + broken + ")";
}

// Writes into a fixed 256-byte buffer, so a result longer than 255 characters is cut off; snprintf
// still ends the text with a terminator.
std::string format(const char* pattern, auto... values)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// "once", "12 times"
std::string times(std::uint64_t n)
{
    return n == 1 ? std::string("once") : std::to_string(n) + " times";
}

std::string json_string(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += format("\\u%04x", static_cast<unsigned>(c));
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

}  // namespace

// Members are built in the order they are declared, so bench_ already exists when timing_ is given
// its SCL and SDA lines.
BenchRun::BenchRun(const BenchOptions& options)
    : bench_(options.config), outputs_(options.outputs), timing_(bench_.scl(), bench_.sda())
{
    // Switched on a while ago, as a bench on the desk is: the display's
    // power-on reset is over when the program starts.
    bench_.advance_ns(Hd44780::kPowerOnNs);
    bench_.add_listener(&timing_);
}

// The error text from stop_vcd is dropped here, because a destructor has nowhere to report it.
BenchRun::~BenchRun()
{
    stop_vcd();
    bench_.remove_listener(&timing_);
}

// An earlier recording is finished first and its error is dropped. If the new file cannot be
// opened, vcd_ stays null and nothing is recorded.
std::string BenchRun::start_vcd(const std::string& path, bool follow_links)
{
    stop_vcd();
    auto file = std::make_unique<files::OutputFile>(path, kTraceFile, follow_links);
    if (!*file) return file->error();
    vcd_file_ = std::move(file);
    vcd_ = std::make_unique<trace::VcdCapture>(bench_, vcd_file_->stream());
    return {};
}

std::string BenchRun::stop_vcd()
{
    // The capture is destroyed before the file is finished, so its closing lines reach the stream
    // before finish() runs.
    vcd_.reset();  // closes the dump at the bench's time
    if (!vcd_file_) return {};
    // The file is moved out first, so vcd_file_ is already null even if finish fails, and a second
    // call returns empty.
    const std::unique_ptr<files::OutputFile> file = std::move(vcd_file_);
    return file->finish() ? std::string() : file->error();
}

void BenchRun::abandon_vcd()
{
    // The file first: the capture's last lines then go nowhere.
    if (vcd_file_) vcd_file_->abandon();
    vcd_.reset();
    vcd_file_.reset();
}

std::string BenchRun::svg() const
{
    return render::svg_picture(render::image_of(bench_));
}

std::string BenchRun::timing() const
{
    std::ostringstream out;
    timing_.print(out);
    const std::string display = bench_.display().violations_text();
    // The display's section comes after the monitor's own printout and always ends in a newline:
    // either a fixed line or the violations text.
    out << "display: " << (display.empty() ? "no datasheet violations\n" : "datasheet violations:\n" + display);
    return out.str();
}

std::uint64_t BenchRun::busy_timeouts() const
{
    std::uint64_t count = 0;
    const std::string& console = bench_.console();
    for (auto at = console.find(kBusyTimeout); at != std::string::npos; at = console.find(kBusyTimeout, at + 1)) {
        ++count;
    }
    return count;
}

std::string BenchRun::report_text() const
{
    const BusCounts& counts = bench_.bus().counts();
    // Report order: the display picture, bus totals, the I2C verdict for each mode, display
    // limits, busy timeouts, unanswered addresses, then suspected faults.
    std::string text = bench_.picture() + "\n";
    text += format("bus: %llu transactions, %llu port accesses, %.3f ms simulated\n",
                   static_cast<unsigned long long>(counts.transactions),
                   static_cast<unsigned long long>(bench_.accesses()), static_cast<double>(bench_.now_ns()) / kNsPerMs);
    // The typical SCL rate is shown in kHz with one decimal, so 100000 Hz prints as "100.0 kHz".
    text += "I2C timing: SCL " + format("%.1f kHz", timing_.typical_scl_hz() / kHzPerKHz) + " typical";
    for (const BusMode mode : kBusModes) text += "; " + short_mode_name(mode) + " " + verdict(timing_, mode);
    text += "\n";
    const Hd44780& display = bench_.display();
    if (display.violation_count() == 0) {
        text += "display datasheet limits: met\n";
    } else {
        text += "display datasheet limits broken:";
        for (const KindName& name : kViolationNames) {
            if (const auto n = violations_of(display, name.kind); n != 0) {
                text += format(" %s %llu;", std::string(name.text).c_str(), static_cast<unsigned long long>(n));
            }
        }
        // Replaces the ';' after the last listed kind with the line's newline.
        text.back() = '\n';
    }
    text += format("TimeOut busy: %llu\n", static_cast<unsigned long long>(busy_timeouts()));

    // Reads and address-only writes that find nobody are how a program
    // looks for devices; a write that goes on, or is never stopped, is lost.
    std::string probes;
    // Each unanswered address byte is shown as its 7-bit address with (R) or (W), so 0x4E prints
    // as " 0x27(W)"; the count n is not shown in this report.
    for (const auto& [address_byte, n] : bench_.bus().unanswered()) {
        probes += format(" 0x%02X%s", static_cast<unsigned>(address_byte >> kAddressShift),
                         (address_byte & kReadBit) != 0 ? "(R)" : "(W)");
    }
    if (!probes.empty()) text += "no device answered at:" + probes + "\n";
    std::string faults;
    // Lost writes show both the 7-bit address and the raw byte, with the count spelled out by
    // times().
    for (const auto& [address_byte, n] : bench_.bus().lost_writes()) {
        faults += format("  writes to 0x%02X (address byte 0x%02X), where no device answers: %s\n",
                         static_cast<unsigned>(address_byte >> kAddressShift), static_cast<unsigned>(address_byte),
                         times(n).c_str());
    }
    if (const auto reads = violations_of(display, Violation::Kind::ReadWhileBusy); reads != 0) {
        faults += "  data reads while the display was busy: " + times(reads) + "\n";
    }
    if (const auto writes = violations_of(display, Violation::Kind::WriteWhileBusy); writes != 0) {
        faults += "  writes while the display was busy: " + times(writes) + "\n";
    }
    // Any text written as raw UTF-8 is reported with its count and its first example.
    if (const std::uint64_t n = display.raw_utf8().characters(); n != 0) {
        faults += "  text in UTF-8 written as display codes, " + times(n) + " (the first \"" +
                  display.raw_utf8().first() +
                  "\"): the glass shows each byte as a glyph of its own; lcd_write_str, lcd_wchar and "
                  "lptbus_lcd_write take the display's codes, lptbus_lcd_print takes UTF-8\n";
    }
    if (bench_.bus().in_transaction()) faults += "  the bus was left without a STOP at exit\n";
    // The fault section gets a heading only when at least one fault line was gathered; otherwise a
    // single line says none was found.
    text += faults.empty() ? "nothing that looks like a fault of the program\n" : "looks like a fault of the program:\n" + faults;
    return text;
}

std::string BenchRun::report_json() const
{
    const BusCounts& counts = bench_.bus().counts();
    const Hd44780& display = bench_.display();
    // Gives the same facts as report_text with fixed keys: numbers unquoted, verdicts and picture
    // as escaped strings.
    std::string json = "{\"picture\": " + json_string(bench_.picture());
    json += format(", \"transactions\": %llu, \"port_accesses\": %llu, \"time_ns\": %llu",
                   static_cast<unsigned long long>(counts.transactions),
                   static_cast<unsigned long long>(bench_.accesses()), static_cast<unsigned long long>(bench_.now_ns()));
    json += ", \"i2c_modes\": {";
    // Comparing with the first entry leaves the separator off the first member; this works because
    // each mode appears once in kBusModes.
    for (const BusMode mode : kBusModes) {
        json += (mode == kBusModes.front() ? "" : ", ") + json_string(short_mode_name(mode)) + ": " +
                json_string(verdict(timing_, mode));
    }
    json += "}, \"display_violations\": {";
    for (const KindName& name : kViolationNames) {
        json += (name.kind == kViolationNames.front().kind ? "" : ", ") + json_string(name.key) +
                format(": %llu", static_cast<unsigned long long>(violations_of(display, name.kind)));
    }
    // Unlike the text report, the unanswered and lost-write keys are the raw address bytes, with
    // the read bit still in place, and each maps to its count.
    json += format("}, \"busy_timeouts\": %llu, \"unanswered\": {", static_cast<unsigned long long>(busy_timeouts()));
    bool first = true;
    for (const auto& [address_byte, n] : bench_.bus().unanswered()) {
        json += (first ? "" : ", ") + format("\"0x%02X\": %llu", static_cast<unsigned>(address_byte),
                                             static_cast<unsigned long long>(n));
        first = false;
    }
    json += "}, \"lost_writes\": {";
    first = true;
    for (const auto& [address_byte, n] : bench_.bus().lost_writes()) {
        json += (first ? "" : ", ") + format("\"0x%02X\": %llu", static_cast<unsigned>(address_byte),
                                             static_cast<unsigned long long>(n));
        first = false;
    }
    json += format("}, \"raw_utf8_characters\": %llu",
                   static_cast<unsigned long long>(display.raw_utf8().characters()));
    // The object closes with a newline, so the output ends like the text report.
    json += std::string(", \"stop_missing\": ") + (bench_.bus().in_transaction() ? "true" : "false") + "}\n";
    return json;
}

}  // namespace lptbus::sim::library
