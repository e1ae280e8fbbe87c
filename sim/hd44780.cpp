// The HD44780 controller: its bus interface (E pulses, the 4-bit nibble
// phase, the busy flag) and its instruction set.
#include "sim/hd44780.h"

#include <cstdio>
#include <stdexcept>

namespace lptbus::sim {
namespace {

using line::kDataShift;
constexpr std::uint8_t kPinE = line::kE;
constexpr std::uint8_t kPinRW = line::kRW;
constexpr std::uint8_t kPinRS = line::kRS;
// RS and R/W together: the two control lines whose changes around E are checked for set-up and
// hold.
constexpr std::uint8_t kControlPins = kPinRS | kPinRW;
constexpr std::uint8_t kUnconnectedLowHalf = 0x0F;  // DB0-DB3 pulled up inside the controller
constexpr std::uint8_t kLowHalf = 0x0F;
constexpr std::uint8_t kBusyFlag = 0x80;
// The address counter holds 7 bits, as the busy-flag read reports them.
constexpr std::uint8_t kAddressCounterBits = 0x7F;
// CGRAM addresses use 6 bits, so CGRAM holds 64 bytes and wraps at its end.
constexpr std::uint8_t kCgramAddressBits = 0x3F;
constexpr std::uint8_t kBlank = 0x20;
// Line bit k is reported as the Signal k places after E, so the line signals must follow E in the
// enumeration in bit order.
constexpr int kFirstLineSignal = static_cast<int>(Signal::E);

// Instruction bytes: the highest set bit says which instruction it is.
constexpr std::uint8_t kSetDdramAddress = 0x80;
constexpr std::uint8_t kSetCgramAddress = 0x40;
constexpr std::uint8_t kFunctionSet = 0x20;
constexpr std::uint8_t kFunctionEightBit = 0x10;
constexpr std::uint8_t kFunctionTwoLines = 0x08;
constexpr std::uint8_t kFunctionFont5x10 = 0x04;
constexpr std::uint8_t kShift = 0x10;
constexpr std::uint8_t kShiftDisplay = 0x08;
constexpr std::uint8_t kShiftRight = 0x04;
constexpr std::uint8_t kDisplayControl = 0x08;
constexpr std::uint8_t kDisplayOn = 0x04;
constexpr std::uint8_t kCursorOn = 0x02;
constexpr std::uint8_t kBlinkOn = 0x01;
constexpr std::uint8_t kEntryMode = 0x04;
constexpr std::uint8_t kEntryIncrement = 0x02;
constexpr std::uint8_t kEntryShift = 0x01;
constexpr std::uint8_t kReturnHome = 0x02;
constexpr std::uint8_t kClear = 0x01;

// DDRAM address maps
constexpr int kLineLengthTwoLines = 40;
// With one line, DDRAM is a single 80-byte line at addresses 0 to 79; with two, each line has 40
// bytes.
constexpr int kLineLengthOneLine = 80;
// The second line begins at address 0x40, leaving 0x28 to 0x3F with no cell.
constexpr int kSecondLine = 0x40;

// Formats nanoseconds as milliseconds with six decimals: 1'234'567'890 ns gives "1234.567890 ms".
std::string time_text(std::uint64_t ns)
{
    char text[40];
    std::snprintf(text, sizeof text, "%llu.%06llu ms", static_cast<unsigned long long>(ns / 1'000'000),
                  static_cast<unsigned long long>(ns % 1'000'000));
    return text;
}

// Two upper-case hex digits: 10 gives "0x0A".
std::string byte_text(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// An empty name picks the first wiring in kDisplayWirings; an unknown one throws invalid_argument,
// which leaves the constructor through the delegating call.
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

Hd44780::Hd44780(const DeviceSpec& spec, const BenchConfig& config)
    : Hd44780(spec.address, wiring_named(spec.variant), config.geometry)
{
}

// Hangs the display on the expander at its own address and takes its lines from the pin state
// attach returns, so lines_ starts from the pins as they are; busy_changed then reports the
// starting busy level and schedules its end.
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
    board().emit(Signal::Busy, busy_flag());
}

// A display stuck busy never schedules a wake, so its busy flag stays up until this is turned off
// again.
void Hd44780::set_busy_forever(bool forever)
{
    busy_forever_ = forever;
    busy_changed();
}

// Reports the busy flag and schedules on_wake for when it falls; kNever cancels the wake when the
// controller is idle or stuck busy.
void Hd44780::busy_changed()
{
    const bool busy = busy_flag();
    board().emit(Signal::Busy, busy);
    wake_at(busy && !busy_forever_ ? busy_until_ : kNever);
}

void Hd44780::emit_lines(std::uint8_t changed)
{
    if (changed == 0 || !board().listened_to()) return;
    for (int k = 0; k < line::kCount; ++k) {
        if (((changed >> k) & 1) != 0) {
            board().emit(static_cast<Signal>(kFirstLineSignal + k), ((lines_ >> k) & 1) != 0);
        }
    }
}

// Line changes are reported even for a display left out, which drives nothing back. busy_until_ is
// compared before and after on_lines, so busy_changed runs only when a transfer set a new busy
// time.
std::uint8_t Hd44780::on_pins(std::uint8_t before, std::uint8_t after)
{
    const std::uint8_t lines_before = map_.lines(before);
    lines_ = map_.lines(after);
    emit_lines(static_cast<std::uint8_t>(lines_before ^ lines_));
    if (!present()) return 0;
    const std::uint64_t busy_until = busy_until_;
    const std::uint8_t drive = on_lines(lines_before, lines_, now());
    if (busy_until_ != busy_until) busy_changed();
    return map_.pins(drive);
}

// Maps a DDRAM address to an index into ddram_, or -1 where no cell exists. With two lines,
// 0x00-0x27 give 0-39 and 0x40-0x67 give 40-79, so 0x45 gives 45; with one line, 0-79 map to
// themselves.
int Hd44780::ddram_index(int address) const
{
    if (two_lines_) {
        if (address >= 0 && address < kLineLengthTwoLines) return address;
        if (address >= kSecondLine && address < kSecondLine + kLineLengthTwoLines) {
            return kLineLengthTwoLines + address - kSecondLine;
        }
        return -1;
    }
    return (address >= 0 && address < kLineLengthOneLine) ? address : -1;
}

std::uint8_t Hd44780::ddram(int address) const
{
    const int index = ddram_index(address);
    // An address with no cell reads as a blank.
    return index < 0 ? kBlank : ddram_[static_cast<std::size_t>(index)];
}

// Gives the DDRAM address shown at row r, column c, or -1. Rows alternate between the two lines,
// and rows 2 and 3 start geometry_.columns further on. Example: on a 20x4 glass with two lines and
// no shift, row 3, column 0 is 0x40 + 20 = 0x54; with shift_ 1, a 40x2 glass shows address 0 at
// row 0, column 39.
int Hd44780::address_at(int r, int c) const
{
    if (r < 0 || r >= geometry_.rows || c < 0 || c >= geometry_.columns) return -1;
    const int line = r % 2;
    const int offset = (r / 2) * geometry_.columns;  // rows 2 and 3 continue rows 0 and 1
    if (!two_lines_) {
        if (line != 0) return -1;  // a one-line display shows nothing on the second line
        return (offset + c + shift_) % kLineLengthOneLine;
    }
    return line * kSecondLine + (offset + c + shift_) % kLineLengthTwoLines;
}

std::string Hd44780::row(int r) const
{
    std::string text;
    for (int c = 0; c < geometry_.columns; ++c) {
        const int address = address_at(r, c);
        // Cells that show no address come out blank.
        text += static_cast<char>(address < 0 ? kBlank : ddram(address));
    }
    return text;
}

std::string Hd44780::violations_text() const
{
    std::string text;
    // One line per kept violation, each already prefixed with its time by violate.
    for (const Violation& v : violations_.kept()) text += v.text + '\n';
    return text;
}

void Hd44780::violate(Violation::Kind kind, std::uint64_t now, std::string text)
{
    violations_.add(Violation{kind, now, time_text(now) + ": " + std::move(text)});
}

void Hd44780::set_busy(std::uint64_t now, std::uint64_t duration)
{
    // Only sets the end time; on_pins sees the change and calls busy_changed.
    busy_until_ = now + duration;
}

// Watches E edges. Control lines that change in the write that raises E, or at any point during a
// pulse, are recorded as violations. A rising edge with R/W high starts a read, which drives the
// data pins until the falling edge; a falling edge ends the read or latches a written half. The
// return is the drive held on the lines until the next change.
std::uint8_t Hd44780::on_lines(std::uint8_t before, std::uint8_t after, std::uint64_t now)
{
    const bool e_before = (before & kPinE) != 0;
    const bool e_after = (after & kPinE) != 0;
    if (!e_before && e_after && ((before ^ after) & kControlPins) != 0) {
        violate(Violation::Kind::NoSetupBeforeE, now, "RS or R/W changed in the write that raised E: no set-up time");
    }
    if (pulse_ && (after & kControlPins) != pulse_ctl_) {
        violate(Violation::Kind::ChangedWhileEHigh, now, "RS or R/W changed while E was high");
        if (e_after) pulse_ctl_ = after & kControlPins;  // a change at the falling edge keeps the old
    }
    if (!e_before && e_after) {
        // Only a rising edge the controller has seen starts a transfer: E
        // high from power-on is no pulse.
        pulse_ = true;
        pulse_ctl_ = after & kControlPins;
        if ((pulse_ctl_ & kPinRW) != 0) begin_read(after, now);
    } else if (e_before && !e_after && pulse_) {
        pulse_ = false;
        if ((pulse_ctl_ & kPinRW) != 0) {
            end_read(before, now);
        } else {
            take_half(before, now);  // data and RS are held across the falling edge
        }
    }
    return drive_;
}

// Latches one written transfer at the falling edge. Only DB4-DB7 are wired, so in 8-bit mode the
// low half reads as the pull-ups' 1s: nibble 0x3 gives 0x3F. In 4-bit mode the first pulse keeps
// the high half and the second joins the low half to it: 0x4 then 0x1 give 0x41.
void Hd44780::take_half(std::uint8_t pins, std::uint64_t now)
{
    const bool data = (pulse_ctl_ & kPinRS) != 0;
    const auto nibble = static_cast<std::uint8_t>(pins >> kDataShift);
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
        // Busy is judged at the high half: if the controller was busy then, the whole byte is
        // dropped even when the low half comes after the busy time.
        drop_byte_ = busy(now);
        if (drop_byte_) {
            violate(Violation::Kind::WriteWhileBusy, now,
                    "write of high half " + byte_text(nibble) + (data ? " (data)" : " (instruction)") +
                        " while busy until " + (busy_forever_ ? "never" : time_text(busy_until_)));
        }
        return;
    }
    second_half_ = false;
    // second_half_ is already cleared, so after a mismatched pair the next pulse is taken as a
    // high half again.
    if (pulse_ctl_ != first_ctl_) {
        violate(Violation::Kind::NibbleOutOfStep, now,
                "nibble out of step: low half written after a high half with other RS or R/W");
        return;
    }
    if (drop_byte_) return;
    const auto byte = static_cast<std::uint8_t>((high_half_ << kDataShift) | nibble);
    data ? write_data(byte, now) : execute_instruction(byte, now);
}

// Puts the byte being read on the data pins at the rising edge. The value is fetched on the first
// pulse of a 4-bit pair, or on every pulse in 8-bit mode, and the second pulse of a pair gives its
// low half.
void Hd44780::begin_read(std::uint8_t, std::uint64_t now)
{
    const bool data = (pulse_ctl_ & kPinRS) != 0;
    std::uint8_t nibble;
    if (eight_bit_ || !second_half_) {
        drop_byte_ = false;
        if (data) {
            if (busy(now)) {
                // A data read while busy still drives a value, but drop_byte_ keeps end_read from
                // moving the address counter.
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
            // Instruction read: the busy flag sits in bit 7 above the address counter, so a busy
            // controller with its counter at 0x45 reads 0xC5.
            read_value_ = static_cast<std::uint8_t>((busy(now) ? kBusyFlag : 0) | (ac_ & kAddressCounterBits));
        }
        // The high half goes out first. The drive bits are the inverse of the nibble: 0xA (1010)
        // drives 0101, pulling low the pins that should read 0.
        nibble = static_cast<std::uint8_t>(read_value_ >> kDataShift);
    } else {
        nibble = read_value_ & kLowHalf;
    }
    // Push-pull outputs against the expander's weak pull-ups: a 0 pulls the pin low.
    drive_ = static_cast<std::uint8_t>((~nibble & kLowHalf) << kDataShift);
}

// Releases the data pins at the falling edge. In 4-bit mode the first falling edge only records
// the pair's control lines. Only a completed data read that was not dropped moves the address
// counter and makes the controller busy; instruction reads change nothing.
void Hd44780::end_read(std::uint8_t, std::uint64_t now)
{
    drive_ = 0;
    const bool data = (pulse_ctl_ & kPinRS) != 0;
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

std::uint8_t Hd44780::read_data() const
{
    // CGRAM reads use the low 6 address bits; DDRAM reads go through ddram, so an address in the
    // gap reads as a blank.
    if (cgram_mode_) return cgram_[ac_ & kCgramAddressBits];
    return ddram(ac_);
}

// Moves the address counter one step. CGRAM wraps within its 64 bytes. With two lines, DDRAM runs
// from 0x27 to 0x40 and from 0x67 to 0x00 going up, and the reverse going down; with one line, 79
// and 0 wrap to each other. Addresses in the gap just step by one.
void Hd44780::step_address(bool up)
{
    if (cgram_mode_) {
        ac_ = static_cast<std::uint8_t>((up ? ac_ + 1 : ac_ - 1) & kCgramAddressBits);
        return;
    }
    int next = up ? ac_ + 1 : ac_ - 1;
    if (two_lines_) {
        if (up && ac_ == kLineLengthTwoLines - 1) next = kSecondLine;
        if (up && ac_ == kSecondLine + kLineLengthTwoLines - 1) next = 0;
        if (!up && ac_ == kSecondLine) next = kLineLengthTwoLines - 1;
        if (!up && ac_ == 0) next = kSecondLine + kLineLengthTwoLines - 1;
    } else {
        if (up && ac_ == kLineLengthOneLine - 1) next = 0;
        if (!up && ac_ == 0) next = kLineLengthOneLine - 1;
    }
    ac_ = static_cast<std::uint8_t>(next & kAddressCounterBits);
}

// Stores at the address counter, then steps it; an address with no cell stores nothing but is
// still stepped past. read_invalid_ makes a following data read with no address set in between get
// flagged.
void Hd44780::write_data(std::uint8_t byte, std::uint64_t now)
{
    ++data_writes_;
    read_invalid_ = true;
    if (cgram_mode_) {
        cgram_[ac_ & kCgramAddressBits] = byte;
    } else {
        const int index = ddram_index(ac_);
        if (index >= 0) ddram_[static_cast<std::size_t>(index)] = byte;
        if (shift_on_write_) {
            const int length = two_lines_ ? kLineLengthTwoLines : kLineLengthOneLine;
            // With entry shift on, the window moves with each write: on a 40-byte line, shift_ 39
            // plus 1 wraps to 0.
            shift_ = (shift_ + (increment_ ? 1 : length - 1)) % length;
        }
    }
    step_address(increment_);
    set_busy(now, kInstructionNs + kRamExtraNs);
}

// Tests the bits from the highest down, so the highest set bit picks the instruction; byte 0x00
// matches none but is still counted and makes the controller busy. length is taken before a
// function set can change the line count.
void Hd44780::execute_instruction(std::uint8_t byte, std::uint64_t now)
{
    ++instructions_;
    std::uint64_t duration = kInstructionNs;
    const int length = two_lines_ ? kLineLengthTwoLines : kLineLengthOneLine;
    if ((byte & kSetDdramAddress) != 0) {
        ac_ = byte & kAddressCounterBits;
        cgram_mode_ = false;
        read_invalid_ = false;
    } else if ((byte & kSetCgramAddress) != 0) {
        ac_ = byte & kCgramAddressBits;
        cgram_mode_ = true;
        read_invalid_ = false;
    } else if ((byte & kFunctionSet) != 0) {
        eight_bit_ = (byte & kFunctionEightBit) != 0;
        // A function set restarts the nibble phase, which brings a 4-bit pair that is out of step
        // back into line; shift_ is then brought within the new line length.
        second_half_ = false;
        two_lines_ = (byte & kFunctionTwoLines) != 0;
        font_5x10_ = (byte & kFunctionFont5x10) != 0;
        shift_ %= two_lines_ ? kLineLengthTwoLines : kLineLengthOneLine;
    } else if ((byte & kShift) != 0) {
        const bool right = (byte & kShiftRight) != 0;
        read_invalid_ = false;
        if ((byte & kShiftDisplay) != 0) {
            shift_ = (shift_ + (right ? length - 1 : 1)) % length;  // content moves right: window moves left
        } else {
            step_address(right);
        }
    } else if ((byte & kDisplayControl) != 0) {
        display_on_ = (byte & kDisplayOn) != 0;
        cursor_on_ = (byte & kCursorOn) != 0;
        blink_on_ = (byte & kBlinkOn) != 0;
    } else if ((byte & kEntryMode) != 0) {
        increment_ = (byte & kEntryIncrement) != 0;
        shift_on_write_ = (byte & kEntryShift) != 0;
    } else if ((byte & kReturnHome) != 0) {
        ac_ = 0;
        cgram_mode_ = false;
        shift_ = 0;
        // Return home and clear take kClearHomeNs instead of kInstructionNs.
        duration = kClearHomeNs;
    } else if ((byte & kClear) != 0) {
        ddram_.fill(kBlank);
        ac_ = 0;
        cgram_mode_ = false;
        shift_ = 0;
        increment_ = true;
        duration = kClearHomeNs;
    }
    // Initialisation by instruction: the first two after power-on need the
    // long waits the datasheet asks for.
    if (init_steps_ < 2) {
        // Any instruction counts as an init step, whatever it is; the longer of its own time and
        // the init wait wins.
        const std::uint64_t wait = init_steps_ == 0 ? kFirstInitNs : kSecondInitNs;
        if (wait > duration) duration = wait;
        ++init_steps_;
    }
    set_busy(now, duration);
}

}  // namespace lptbus::sim
