// The HD44780's instruction set and its memory: DDRAM with its address
// maps, CGRAM, the address counter and the display shift.
#include "sim/display/hd44780.h"

namespace lptbus::sim {
namespace {

// CGRAM addresses are 6 bits, 64 bytes, and wrap within them.
constexpr std::uint8_t kCgramAddressBits = 0x3F;

// Instruction bytes: the highest set bit says which instruction it is.
constexpr std::uint8_t kSetDdramAddress = 0x80;
constexpr std::uint8_t kSetCgramAddress = 0x40;
constexpr std::uint8_t kFunctionSet = 0x20;
// The three function-set options below are only read when kFunctionSet is the highest set bit.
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
constexpr int kLineLengthOneLine = 80;
// In the two-line map the second line starts at 0x40, 40 cells after the first.
constexpr int kSecondLine = 0x40;

}  // namespace

// Maps a DDRAM address to one of the 80 cells, or -1. With two lines, 0x00-0x27 gives 0-39 and
// 0x40-0x67 gives 40-79 (0x45 gives 45); with one line, 0x00-0x4F maps straight through.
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
    return index < 0 ? kBlank : ddram_[static_cast<std::size_t>(index)];
}

// On a 20x4 display with no shift, row 2 column 0 is address 20 (0x14) and row 3 column 5 is 0x40
// + 25 = 0x59. The shift wraps within the line's own 40 cells.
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

// Raw codes one char per column; a cell with no address shows a blank.
std::string Hd44780::row(int r) const
{
    std::string text;
    for (int c = 0; c < geometry_.columns; ++c) {
        const int address = address_at(r, c);
        text += static_cast<char>(address < 0 ? kBlank : ddram(address));
    }
    return text;
}

// Going through ddram makes an address outside the map read 0x20.
std::uint8_t Hd44780::read_data() const
{
    if (cgram_mode_) return cgram_[ac_ & kCgramAddressBits];
    return ddram(ac_);
}

// In the two-line map, stepping up from 0x27 goes to 0x40 and from 0x67 back to 0x00, and down the
// reverse. Any other address moves by one and is masked to 7 bits, so an address outside the map
// set directly, such as 0x50, just steps to 0x51.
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

// The write sets read_invalid_ so the next data read is flagged. An unmapped DDRAM address stores
// nothing but still steps the address and reaches the UTF-8 watch. Shift on write moves the window
// by one per write: left when incrementing, right (length - 1 modulo length) when decrementing.
// CGRAM writes neither shift nor reach the watch.
void Hd44780::write_data(std::uint8_t byte, std::uint64_t now)
{
    ++data_writes_;
    read_invalid_ = true;
    if (cgram_mode_) {
        cgram_[ac_ & kCgramAddressBits] = byte;
    } else {
        const int index = ddram_index(ac_);
        if (index >= 0) ddram_[static_cast<std::size_t>(index)] = byte;
        raw_utf8_.code_written(byte);
        if (shift_on_write_) {
            const int length = two_lines_ ? kLineLengthTwoLines : kLineLengthOneLine;
            shift_ = (shift_ + (increment_ ? 1 : length - 1)) % length;
        }
    }
    step_address(increment_);
    set_busy(now, kInstructionNs + kRamExtraNs);
}

// Bits are tested from the highest down, so 0x28 is a function set (0x20 | 0x08), not a display
// control. Any instruction breaks a UTF-8 sequence in progress.
void Hd44780::execute_instruction(std::uint8_t byte, std::uint64_t now)
{
    ++instructions_;
    raw_utf8_.interrupted();
    std::uint64_t duration = kInstructionNs;
    // Taken before a function set can change the line count, which only the function-set branch
    // uses and recomputes itself.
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
        // In 8-bit mode nibble 0x2 arrives as 0x2F: the display goes to 4 bits with two lines and
        // the 5x10 font set by the pull-ups. Resetting the phase makes the next pulse a high half.
        second_half_ = false;
        two_lines_ = (byte & kFunctionTwoLines) != 0;
        font_5x10_ = (byte & kFunctionFont5x10) != 0;
        // Keeps the shift inside the new line length.
        shift_ %= two_lines_ ? kLineLengthTwoLines : kLineLengthOneLine;
    } else if ((byte & kShift) != 0) {
        const bool right = (byte & kShiftRight) != 0;
        read_invalid_ = false;
        if ((byte & kShiftDisplay) != 0) {
            shift_ = (shift_ + (right ? length - 1 : 1)) % length;  // content moves right: window moves left
        } else {
            // A cursor shift moves the address counter the way a data write would.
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
        const std::uint64_t wait = init_steps_ == 0 ? kFirstInitNs : kSecondInitNs;
        if (wait > duration) duration = wait;
        ++init_steps_;
    }
    set_busy(now, duration);
}

}  // namespace lptbus::sim
