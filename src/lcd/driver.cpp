/*
 * Drives a character display behind an I2C expander through an lptbus_lcd handle. Each operation
 * checks the handle with set_up, opens a Stream on the master, queues instructions, data writes or
 * reads with their execution times, and returns the stream's finish() result. The handle keeps
 * state between calls: the display control and entry mode bytes, so one bit can change without
 * losing the others, plus the backlight flag, the latched value and ready_ns. setup must fill the
 * handle before any other call, because set_up refuses an address, geometry or ROM it cannot use;
 * initialise then puts the display into 4-bit mode.
 */
#include "lcd/driver.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>

#include "lcd/execution.h"
#include "lcd/instructions.h"
#include "lcd/layout.h"
#include "lcd/stream.h"
#include "lcd/text.h"

namespace lptbus::lcd::driver {
namespace {

using namespace execution;

// Stored in latched by both setup and initialise, so neither one carries over a pin value from
// earlier writes.
constexpr int kUnknownPins = -1;
// The display control and entry mode bytes that initialise sends last; setup stores the same
// values, so display_control and entry_bit start from what the display holds after initialise.
constexpr int kDisplayAsInitialised = kDisplayControl | kDisplayOnBit;
constexpr int kEntryAsInitialised = kEntryModeSet | kEntryIncrement;

// A null handle, an invalid expander address, a geometry without row starts or an unknown ROM
// makes every caller return LPTBUS_ERROR_ARGUMENT before anything is sent.
bool set_up(const lptbus_lcd *lcd)
{
    return lcd != nullptr && expander_address_valid(lcd->address) && row_starts(lcd->columns, lcd->rows) &&
           text::rom_of(lcd->rom);
}

Rom rom_of(const lptbus_lcd &lcd)
{
    // The A00 fallback is never reached from this file's callers, which all call this only after
    // set_up has accepted the ROM.
    return text::rom_of(lcd.rom).value_or(Rom::A00);
}

// The DDRAM address of row, column; -1 outside the glass.
int cell_address(const lptbus_lcd &lcd, int row, int column)
{
    if (row < 0 || row >= lcd.rows || column < 0 || column >= lcd.columns) return -1;
    // The row's DDRAM start plus the column. With row starts {0, 0x40}, row 1, column 3 gives
    // 0x43.
    return (*row_starts(lcd.columns, lcd.rows))[static_cast<std::size_t>(row)] + column;
}

// Checks the handle itself, so clear, home and scroll need no check of their own.
int one_instruction(i2c::Master &master, lptbus_lcd *lcd, int byte, std::uint64_t execution_ns)
{
    if (!set_up(lcd)) return LPTBUS_ERROR_ARGUMENT;
    Stream stream(master, *lcd);
    stream.instruction(byte, execution_ns);
    return stream.finish();
}

void characters(Stream &stream, const char *bytes, int length)
{
    // Bytes go to the display unchanged, with no ROM translation, unlike write_text.
    for (int i = 0; i < length; ++i) stream.write(Register::Data, static_cast<unsigned char>(bytes[i]), kRamNs);
}

}  // namespace

int setup(lptbus_lcd *lcd, int address, const lptbus_lcd_pins *pins, int columns, int rows)
{
    // Every argument is checked before *lcd is touched, so a refused setup leaves the handle as it
    // was.
    if (lcd == nullptr || pins == nullptr || !pins_valid(*pins) || !expander_address_valid(address) ||
        !row_starts(columns, rows)) {
        return LPTBUS_ERROR_ARGUMENT;
    }
    *lcd = lptbus_lcd{};
    lcd->address = address;
    lcd->pins = *pins;
    lcd->columns = columns;
    lcd->rows = rows;
    lcd->backlight = 1;
    lcd->display_control = kDisplayAsInitialised;
    lcd->entry_mode = kEntryAsInitialised;
    lcd->latched = kUnknownPins;
    return LPTBUS_OK;
}

// The reset by instruction: three 8-bit function sets bring the display to
// 8-bit mode from any state, 4-bit mode included (where they land as the
// halves of one or two bytes), then the 4-bit switch.
int initialise(i2c::Master &master, lptbus_lcd *lcd)
{
    if (!set_up(lcd)) return LPTBUS_ERROR_ARGUMENT;
    lcd->backlight = 1;
    // Resets the latched value and the ready time so the sequence below starts without anything
    // carried over from an earlier session.
    lcd->latched = kUnknownPins;
    lcd->ready_ns = 0;
    lcd->display_control = kDisplayAsInitialised;
    lcd->entry_mode = kEntryAsInitialised;
    {
        Stream stream(master, *lcd);
        stream.pins_only();
        // A failed first pin write ends initialise before the power-up sleep and the reset halves.
        if (const int result = stream.finish(); result != LPTBUS_OK) return result;
    }
    master.port.services.sleep_ms(kPowerUpMs);
    // The first half alone, then the datasheet's sleep; the rest in one
    // stream. From 4-bit mode with half a byte pending, the first half
    // completed that byte and the next two make one function set.
    const protocol::ResetHalf &first = protocol::kResetHalves.front();
    {
        Stream stream(master, *lcd);
        stream.half(first.half, first.execution_ns);
        if (const int result = stream.finish(); result != LPTBUS_OK) return result;
    }
    // The pause the datasheet asks for after the first reset half; the remaining halves have no
    // such gap and share one stream.
    master.port.services.sleep_ms(kFirstResyncMs);
    Stream stream(master, *lcd);
    for (const protocol::ResetHalf &next : std::span(protocol::kResetHalves).subspan(1)) {
        stream.half(next.half, next.execution_ns);
    }
    // The two-line bit is set only for more than one row: rows 1 sends kFunctionSet4Bit alone.
    stream.instruction(kFunctionSet4Bit | (lcd->rows > 1 ? kTwoLinesBit : 0), kInstructionNs);
    stream.instruction(kDisplayOff, kInstructionNs);
    stream.instruction(kClearDisplay, kClearHomeNs);
    // Sends the stored entry and control bytes, which were just reset to their initial values
    // above.
    stream.instruction(lcd->entry_mode, kInstructionNs);
    stream.instruction(lcd->display_control, kInstructionNs);
    return stream.finish();
}

int clear(i2c::Master &master, lptbus_lcd *lcd)
{
    return one_instruction(master, lcd, kClearDisplay, kClearHomeNs);
}

int home(i2c::Master &master, lptbus_lcd *lcd)
{
    return one_instruction(master, lcd, kReturnHome, kClearHomeNs);
}

int set_cursor(i2c::Master &master, lptbus_lcd *lcd, int row, int column)
{
    if (!set_up(lcd)) return LPTBUS_ERROR_ARGUMENT;
    const int address = cell_address(*lcd, row, column);
    // A cell outside the glass is refused and nothing is sent.
    if (address < 0) return LPTBUS_ERROR_ARGUMENT;
    return one_instruction(master, lcd, kSetDdramAddress | address, kInstructionNs);
}

int write(i2c::Master &master, lptbus_lcd *lcd, const char *bytes, int length)
{
    if (!set_up(lcd) || length < 0 || (bytes == nullptr && length > 0)) return LPTBUS_ERROR_ARGUMENT;
    // An empty write opens no stream and touches no port, so bytes may be null here.
    if (length == 0) return LPTBUS_OK;
    Stream stream(master, *lcd);
    characters(stream, bytes, length);
    return stream.finish();
}

int set_rom(lptbus_lcd *lcd, int rom)
{
    if (lcd == nullptr || !text::rom_of(rom)) return LPTBUS_ERROR_ARGUMENT;
    lcd->rom = rom;
    return LPTBUS_OK;
}

int write_text(i2c::Master &master, lptbus_lcd *lcd, int row, int column, const char *text, int length, int *replaced)
{
    if (replaced != nullptr) *replaced = 0;
    if (text != nullptr && length == kUpToTerminator) length = static_cast<int>(std::strlen(text));
    if (!set_up(lcd) || length < 0 || (text == nullptr && length > 0)) return LPTBUS_ERROR_ARGUMENT;
    const int address = row == kAtCursor ? kAtCursor : cell_address(*lcd, row, column);
    // A cell address is checked only when a cell is named; kAtCursor writes wherever the address
    // counter stands.
    if (row != kAtCursor && address < 0) return LPTBUS_ERROR_ARGUMENT;
    // Empty text at the cursor sends nothing, but empty text at a cell still sends the address
    // instruction and so moves the cursor.
    if (row == kAtCursor && length == 0) return LPTBUS_OK;
    Stream stream(master, *lcd);
    if (address != kAtCursor) stream.instruction(kSetDdramAddress | address, kInstructionNs);
    std::string_view rest(text == nullptr ? "" : text, static_cast<std::size_t>(length));
    int count = 0;
    while (!rest.empty()) {
        const text::Character character = text::next(rom_of(*lcd), rest);
        stream.write(Register::Data, character.code, kRamNs);
        if (character.replaced) ++count;
        // text::next may consume several bytes for one display code; character.bytes says how many
        // to drop.
        rest.remove_prefix(static_cast<std::size_t>(character.bytes));
    }
    if (replaced != nullptr) *replaced = count;
    return stream.finish();
}

int display_control(i2c::Master &master, lptbus_lcd *lcd, int bit, bool on)
{
    if (!set_up(lcd)) return LPTBUS_ERROR_ARGUMENT;
    // The stored byte changes before the send, so it keeps the new bit even when the write fails.
    lcd->display_control = on ? (lcd->display_control | bit) : (lcd->display_control & ~bit);
    return one_instruction(master, lcd, lcd->display_control, kInstructionNs);
}

int scroll(i2c::Master &master, lptbus_lcd *lcd, bool right)
{
    return one_instruction(master, lcd, kShiftDisplay | (right ? kShiftRightBit : 0), kInstructionNs);
}

// The direction and the shift share one entry mode set: each keeps the other.
int entry_bit(i2c::Master &master, lptbus_lcd *lcd, int bit, bool on)
{
    if (!set_up(lcd)) return LPTBUS_ERROR_ARGUMENT;
    // kEntryModeSet is ORed in after the mask, so clearing a bit never drops the instruction code
    // itself.
    lcd->entry_mode = kEntryModeSet | (on ? (lcd->entry_mode | bit) : (lcd->entry_mode & ~bit));
    return one_instruction(master, lcd, lcd->entry_mode, kInstructionNs);
}

int entry(i2c::Master &master, lptbus_lcd *lcd, bool left_to_right)
{
    return entry_bit(master, lcd, kEntryIncrement, left_to_right);
}

int autoscroll(i2c::Master &master, lptbus_lcd *lcd, bool on)
{
    return entry_bit(master, lcd, kEntryShiftBit, on);
}

int backlight(i2c::Master &master, lptbus_lcd *lcd, bool on)
{
    if (!set_up(lcd)) return LPTBUS_ERROR_ARGUMENT;
    lcd->backlight = on ? 1 : 0;
    Stream stream(master, *lcd);
    // Writes only the expander pins, which now include the new backlight state; no display
    // instruction is sent.
    stream.pins_only();
    return stream.finish();
}

// Writing CGRAM moves the address counter into it: the cursor's DDRAM
// address is read first and set again afterwards.
int define_character(i2c::Master &master, lptbus_lcd *lcd, int index, const unsigned char *rows)
{
    if (!set_up(lcd) || index < 0 || index >= kCustomCharacters || rows == nullptr) return LPTBUS_ERROR_ARGUMENT;
    Stream stream(master, *lcd);
    // A busy poll whose low bits give the address counter, read before the CGRAM write moves it.
    const int cursor = stream.idle_status() & protocol::kAddressCounter;
    // With 8 rows per character, index 2 starts at CGRAM address 16.
    stream.instruction(kSetCgramAddress | (index * kCgramRowsPerCharacter), kInstructionNs);
    for (int row = 0; row < kCgramRowsPerCharacter; ++row) {
        // Only the dot bits of each row are kept.
        stream.write(Register::Data, rows[row] & kCgramRowDots, kRamNs);
    }
    stream.instruction(kSetDdramAddress | cursor, kInstructionNs);
    return stream.finish();
}

int read(i2c::Master &master, lptbus_lcd *lcd, int row, int column, char *buffer, int count)
{
    // The column is inside the row once cell_address has taken it, so the
    // room left cannot overflow, whatever count is.
    if (!set_up(lcd) || buffer == nullptr || count < 0 || cell_address(*lcd, row, column) < 0 ||
        count > lcd->columns - column) {
        // A refused read still leaves a terminated buffer, where there is one.
        if (buffer != nullptr && count >= 0) buffer[0] = '\0';
        return LPTBUS_ERROR_ARGUMENT;
    }
    Stream stream(master, *lcd);
    stream.instruction(kSetDdramAddress | cell_address(*lcd, row, column), kInstructionNs);
    for (int i = 0; i < count; ++i) buffer[i] = static_cast<char>(stream.read(Register::Data, kRamNs));
    buffer[count] = '\0';
    return stream.finish();
}

int read_text(i2c::Master &master, lptbus_lcd *lcd, int row, int column, int count, char *text, int size)
{
    if (!set_up(lcd) || text == nullptr || count < 0 || cell_address(*lcd, row, column) < 0 ||
        count > lcd->columns - column || size < count * kMostBytesPerCode + 1) {
        if (text != nullptr && size >= 1) text[0] = '\0';
        return LPTBUS_ERROR_ARGUMENT;
    }
    Stream stream(master, *lcd);
    stream.instruction(kSetDdramAddress | cell_address(*lcd, row, column), kInstructionNs);
    char *end = text;
    for (int i = 0; i < count; ++i) {
        const int code = stream.read(Register::Data, kRamNs);
        // Stops at the first failed read, so text holds only characters that were actually read,
        // still terminated.
        if (stream.failed()) break;
        const std::string_view character = text::read_back(rom_of(*lcd), static_cast<std::uint8_t>(code));
        end = std::copy(character.begin(), character.end(), end);
    }
    *end = '\0';
    return stream.finish();
}

int address_counter(i2c::Master &master, lptbus_lcd *lcd)
{
    if (!set_up(lcd)) return LPTBUS_ERROR_ARGUMENT;
    Stream stream(master, *lcd);
    const int status = stream.idle_status();
    const int result = stream.finish();
    // A failed poll gives the stream's error in place of the counter.
    return result != LPTBUS_OK ? result : status & protocol::kAddressCounter;
}

}  // namespace lptbus::lcd::driver
