#include "lcd/display.h"

#include <algorithm>
#include <cstring>

#include "lcd/execution.h"
#include "lcd/geometry.h"
#include "lcd/layout.h"
#include "lcd/protocol.h"

namespace lptbus::lcd {
namespace {

constexpr int kRegisterInstruction = 0;
constexpr int kRegisterData = 1;

constexpr auto kVisibleColumns = static_cast<std::size_t>(kClassicGlass.columns);  // one row
constexpr int kTextCapacity = kClassicTextSize - 1;  // room for the terminator

// The classic sequence sleeps after each reset half but the last: 5 ms after
// the first (the datasheet's 4.1 ms), and gives up its time slice after the
// next two.
constexpr int kYield = 0;
constexpr std::array<int, protocol::kResetHalves.size() - 1> kResetSleepsMs = {execution::kFirstResyncMs, kYield,
                                                                               kYield};

// A byte crosses as two halves, high first, after the display reports ready.
int transfer_byte(Link &link, int register_select, int value)
{
    if (link.busy() != 0) return 0;
    link.send_nibble(register_select, protocol::high_half(value));
    return link.send_nibble(register_select, protocol::low_half(value));
}

int set_ddram_address(Link &link, int address)
{
    return write_instruction(link, protocol::set_ddram_address(address));
}

}  // namespace

int write_instruction(Link &link, int instruction)
{
    return transfer_byte(link, kRegisterInstruction, instruction);
}

int write_character(Link &link, int code)
{
    return transfer_byte(link, kRegisterData, code);
}

void initialise(Link &link)
{
    const platform::Services &services = link.master().port.services;
    Classic &display = link.display();
    // The flag goes up first, so every byte of the sequence keeps the light on.
    *display.backlight = 1;
    link.put(kBacklightOnly);
    services.sleep_ms(execution::kPowerUpMs);
    for (std::size_t i = 0; i < protocol::kResetHalves.size(); ++i) {
        link.send_nibble(kRegisterInstruction, protocol::kResetHalves[i].half);
        if (i < kResetSleepsMs.size()) services.sleep_ms(kResetSleepsMs[i]);
    }
    // From here on every byte crosses as two halves.
    write_instruction(link, kFunctionSet4Bit2Lines);
    write_instruction(link, kDisplayOff);
    write_instruction(link, kClearDisplay);
    write_instruction(link, kReturnHome);
    write_instruction(link, kEntryModeIncrement);
    write_instruction(link, kDisplayOnCursorOn);
    *display.adress = 0;
    *display.backlight = 1;
    display.address_counter = 0;
}

int read_character(Link &link, int *code, int address)
{
    const int result = set_ddram_address(link, address);
    if (link.busy() == 0) {
        const int high = link.receive_nibble(kRegisterData);
        const int low = link.receive_nibble(kRegisterData);
        if (code != nullptr) *code = high | (low >> protocol::kHalfBits);
    }
    return result;
}

int write_text(Link &link, const char *text)
{
    if (text == nullptr) return 1;
    const std::size_t length = std::min(std::strlen(text), kVisibleColumns);
    for (std::size_t i = 0; i < length; ++i) {
        write_character(link, static_cast<signed char>(text[i]));
    }
    return 1;
}

int read_text(Link &link, int count, int address, char *destination)
{
    char *const text = link.display().text;
    const int characters = std::min(count, kTextCapacity);
    // A position whose read is skipped keeps the value before it; the first
    // position starts from 0.
    int character = 0;
    int i = 0;
    while (i < characters) {
        read_character(link, &character, static_cast<int>(static_cast<unsigned>(address) + static_cast<unsigned>(i)));
        text[i] = static_cast<char>(character);
        ++i;
        set_ddram_address(link, static_cast<int>(static_cast<unsigned>(address) + static_cast<unsigned>(i)));
    }
    text[i] = '\0';
    if (destination != nullptr) std::strcpy(destination, text);
    return 1;
}

int switch_backlight(Link &link, int on)
{
    *link.display().backlight = on;
    return link.put(on != 0 ? kBacklightOnly : kAllPinsLow) == i2c::Result::Ok ? 1 : 0;
}

int address_counter(Link &link)
{
    return link.busy() != 0 ? -1 : link.display().address_counter;
}

}  // namespace lptbus::lcd
