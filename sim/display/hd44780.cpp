// The HD44780 module's side of the bench: hanging on the expander's pins,
// the E pulses and the 4-bit nibble phase, reads and writes as the bus
// interface sees them, the busy flag and the violations.
#include "sim/display/hd44780.h"

#include <cstdio>
#include <stdexcept>

namespace lptbus::sim {
namespace {

using line::kDataShift;
// The control lines the set-up and hold checks compare between two updates of the pins.
constexpr std::uint8_t kControlLines = line::kRS | line::kRW;
constexpr std::uint8_t kUnconnectedLowHalf = 0x0F;  // DB0-DB3 pulled up inside the controller
constexpr std::uint8_t kLowHalf = 0x0F;
constexpr std::uint8_t kBusyFlag = 0x80;
// Line bit k is reported as the signal numbered Signal::E + k, so the display's eight lines map
// onto consecutive signals.
constexpr int kFirstLineSignal = static_cast<int>(Signal::E);
// The display's lines' signals, E to DB7, one bit each.
constexpr std::uint32_t kLineSignals = ((std::uint32_t{1} << line::kCount) - 1) << kFirstLineSignal;

// Formats nanoseconds as milliseconds with six decimals: 15'200'000 ns gives "15.200000 ms".
std::string time_text(std::uint64_t ns)
{
    char text[40];
    std::snprintf(text, sizeof text, "%llu.%06llu ms", static_cast<unsigned long long>(ns / 1'000'000),
                  static_cast<unsigned long long>(ns % 1'000'000));
    return text;
}

std::string byte_text(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// An empty variant picks the first entry of kDisplayWirings; a name with no wiring throws
// invalid_argument carrying that name.
const DisplayWiring& wiring_named(const std::string& name)
{
    const DisplayWiring* wiring = find_wiring(name.empty() ? kDisplayWirings.front().name : name);
    if (wiring == nullptr) throw std::invalid_argument("no display wiring called '" + name + "'");
    return *wiring;
}

}  // namespace

Hd44780::Hd44780(std::uint8_t expander, const DisplayWiring& wiring, Geometry geometry)
    : Device(expander), wiring_(wiring), map_(wiring), geometry_(geometry)
{
    ddram_.fill(kBlank);  // the internal reset clears the display
}

Hd44780::Hd44780(const DevicePlacement& placement, const BenchConfig& config)
    : Hd44780(placement.address, wiring_named(placement.variant), config.geometry)
{
}

// Attaching registers the display so that the expander's update_pins calls on_pins on every
// change. The pin levels it returns become the starting lines without emitting any edge.
// busy_changed then publishes the busy flag and schedules the wake at the end of the power-on
// wait.
void Hd44780::connect(DeviceHost& host)
{
    PinPort* pins = host.pins_at(address());
    if (pins == nullptr) {
        if (!present()) return;  // a display left out needs no expander
        char text[64];
        std::snprintf(text, sizeof text, "no expander at 0x%02X for the display to hang on", address());
        throw std::invalid_argument(text);
    }
    lines_ = map_.lines(pins->attach(*this));
    busy_changed();
}

// Power-on and execution times end here: the busy flag falls.
void Hd44780::on_wake()
{
    // Runs at the time busy_changed scheduled, when busy_until_ has passed, so the flag emitted
    // here is the falling one.
    board().emit(Signal::Busy, busy_flag());
}

void Hd44780::set_busy_forever(bool forever)
{
    busy_forever_ = forever;
    busy_changed();
}

// A wake is scheduled only while busy with an end in sight; with the flag down or busy forever,
// kNever leaves no wake pending.
void Hd44780::busy_changed()
{
    const bool busy = busy_flag();
    board().emit(Signal::Busy, busy);
    wake_at(busy && !busy_forever_ ? busy_until_ : kNever);
}

// Returns early when nobody listens to any of the line signals. Otherwise one signal is emitted
// per changed bit: changed 0x05 emits E and RS.
void Hd44780::emit_lines(std::uint8_t changed)
{
    if (changed == 0 || !board().listened_to(kLineSignals)) return;
    for (int k = 0; k < line::kCount; ++k) {
        if (((changed >> k) & 1) != 0) {
            board().emit(static_cast<Signal>(kFirstLineSignal + k), ((lines_ >> k) & 1) != 0);
        }
    }
}

// Lines are tracked and emitted even for an absent display, but an absent one runs no protocol and
// pulls nothing (0). The returned mask is mapped back to expander pins, which the expander keeps
// as the attached devices' pull.
std::uint8_t Hd44780::on_pins(std::uint8_t before, std::uint8_t after)
{
    const std::uint8_t lines_before = map_.lines(before);
    lines_ = map_.lines(after);
    emit_lines(static_cast<std::uint8_t>(lines_before ^ lines_));
    if (!present()) return 0;
    const std::uint64_t busy_until = busy_until_;
    const std::uint8_t drive = on_lines(lines_before, lines_, now());
    // The wake is rescheduled only when this change started a transfer that set a new busy end.
    if (busy_until_ != busy_until) busy_changed();
    return map_.pins(drive);
}

std::string Hd44780::violations_text() const
{
    std::string text;
    for (const Violation& v : violations_.kept()) text += v.text + '\n';
    return text;
}

void Hd44780::violate(Violation::Kind kind, std::uint64_t now, std::string text)
{
    violations_.add(Violation{kind, now, time_text(now) + ": " + std::move(text)});
}

// Overwrites rather than extends, so the busy end always counts from the latest transfer.
void Hd44780::set_busy(std::uint64_t now, std::uint64_t duration)
{
    busy_until_ = now + duration;
}

// The checks come before the edge handling because they compare against pulse_ctl_ from the
// previous rising edge, which a new rising edge overwrites.
std::uint8_t Hd44780::on_lines(std::uint8_t before, std::uint8_t after, std::uint64_t now)
{
    const bool e_before = (before & line::kE) != 0;
    const bool e_after = (after & line::kE) != 0;
    if (!e_before && e_after && ((before ^ after) & kControlLines) != 0) {
        violate(Violation::Kind::NoSetupBeforeE, now, "RS or R/W changed in the write that raised E: no set-up time");
    }
    // pulse_ means E rose and has not yet fallen. This also catches an update that lowers E
    // together with RS or R/W.
    if (pulse_ && (after & kControlLines) != pulse_ctl_) {
        violate(Violation::Kind::ChangedWhileEHigh, now, "RS or R/W changed while E was high");
        if (e_after) pulse_ctl_ = after & kControlLines;  // a change at the falling edge keeps the old
    }
    // The data outputs are enabled by R/W high and E high together: a read
    // whose R/W drops while E is still high lets go of the lines at once.
    if ((after & line::kRW) == 0) drive_ = 0;
    if (!e_before && e_after) {
        // Only a rising edge the controller has seen starts a transfer: E
        // high from power-on is no pulse.
        pulse_ = true;
        pulse_ctl_ = after & kControlLines;
        // A read starts on the rising edge because the data must be on DB7-DB4 while E is high.
        if ((pulse_ctl_ & line::kRW) != 0) begin_read(after, now);
    } else if (e_before && !e_after && pulse_) {
        pulse_ = false;
        if ((pulse_ctl_ & line::kRW) != 0) {
            end_read(before, now);
        } else {
            take_half(before, now);  // data and RS are held across the falling edge
        }
    }
    return drive_;
}

// In 8-bit mode one pulse makes a byte whose low half comes from the pull-ups: nibble 0x3 gives
// 0x3F. In 4-bit mode the first pulse stores the high half, its RS and R/W, and its busy verdict;
// the second assembles the byte, so 0x2 then 0x8 gives 0x28.
void Hd44780::take_half(std::uint8_t lines, std::uint64_t now)
{
    const bool data = (pulse_ctl_ & line::kRS) != 0;
    const auto nibble = static_cast<std::uint8_t>(lines >> kDataShift);
    if (eight_bit_) {
        const auto byte = static_cast<std::uint8_t>((nibble << kDataShift) | kUnconnectedLowHalf);
        if (busy(now)) {
            violate(Violation::Kind::WriteWhileBusy, now,
                    "write of " + byte_text(byte) + (data ? " (data)" : " (instruction)") +
                        " while busy until " + (busy_forever_ ? "never" : time_text(busy_until_)));
            return;
        }
        data ? write_data(byte, now) : execute_instruction(byte, now);
        return;
    }
    if (!second_half_) {
        second_half_ = true;
        first_ctl_ = pulse_ctl_;
        high_half_ = nibble;
        // Busy is judged only at the first half: the whole byte is dropped even if busy ends
        // before the low half. The phase still advances, so the next pulse is taken as the low
        // half.
        drop_byte_ = busy(now);
        if (drop_byte_) {
            violate(Violation::Kind::WriteWhileBusy, now,
                    "write of high half " + byte_text(nibble) + (data ? " (data)" : " (instruction)") +
                        " while busy until " + (busy_forever_ ? "never" : time_text(busy_until_)));
        }
        return;
    }
    second_half_ = false;
    // second_half_ is already false, so after a mismatch the next pulse starts a new byte.
    if (pulse_ctl_ != first_ctl_) {
        violate(Violation::Kind::NibbleOutOfStep, now,
                "nibble out of step: low half written after a high half with other RS or R/W");
        return;
    }
    if (drop_byte_) return;
    const auto byte = static_cast<std::uint8_t>((high_half_ << kDataShift) | nibble);
    data ? write_data(byte, now) : execute_instruction(byte, now);
}

// The value is fetched once per byte and held in read_value_, so the low half in 4-bit mode comes
// from the same byte. A data read while busy still drives data, but drop_byte_ stops end_read from
// stepping the address. Clearing read_invalid_ flags only the first read after a write.
void Hd44780::begin_read(std::uint8_t, std::uint64_t now)
{
    const bool data = (pulse_ctl_ & line::kRS) != 0;
    std::uint8_t nibble;
    if (eight_bit_ || !second_half_) {
        drop_byte_ = false;
        if (data) {
            if (busy(now)) {
                drop_byte_ = true;
                violate(Violation::Kind::ReadWhileBusy, now,
                        std::string("data read while busy until ") +
                            (busy_forever_ ? "never" : time_text(busy_until_)));
            } else if (read_invalid_) {
                violate(Violation::Kind::ReadAfterWrite, now,
                        "data read right after a data write with no address set between: invalid data");
            }
            read_invalid_ = false;
            read_value_ = read_data();
        } else {
            // Status: busy flag in bit 7 over the 7-bit address counter. Busy at address 0x40
            // reads 0xC0.
            read_value_ = static_cast<std::uint8_t>((busy(now) ? kBusyFlag : 0) | (ac_ & kAddressCounterBits));
        }
        nibble = static_cast<std::uint8_t>(read_value_ >> kDataShift);
    } else {
        nibble = read_value_ & kLowHalf;
    }
    // Push-pull outputs against the expander's weak pull-ups: a 0 pulls the pin low.
    drive_ = static_cast<std::uint8_t>((~nibble & kLowHalf) << kDataShift);
}

// In 4-bit mode the first falling edge only records the phase. Only a completed data read that was
// not dropped steps the address and costs RAM time; status reads change nothing.
void Hd44780::end_read(std::uint8_t, std::uint64_t now)
{
    drive_ = 0;
    const bool data = (pulse_ctl_ & line::kRS) != 0;
    if (!eight_bit_) {
        if (!second_half_) {
            second_half_ = true;
            first_ctl_ = pulse_ctl_;
            return;
        }
        second_half_ = false;
        if (pulse_ctl_ != first_ctl_) {
            violate(Violation::Kind::NibbleOutOfStep, now,
                    "nibble out of step: low half read after a high half with other RS or R/W");
            return;
        }
    }
    if (!data || drop_byte_) return;
    ++data_reads_;
    step_address(increment_);
    set_busy(now, kInstructionNs + kRamExtraNs);
}

}  // namespace lptbus::sim
