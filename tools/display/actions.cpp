/*
 * Carries out the display operations of the lcd commands through liblptbus's lcd_ and PCF8574
 * calls, turning each refused call into a tool error. require_display opens the port and probes
 * the expander at kDisplaySubAddress; initialise_display, write_text and read_text call it first,
 * and callers of send_instruction are expected to. A later refusal goes through
 * throw_display_fault, which tells an expander that refuses data apart from a display that stayed
 * busy. Position and range checks run before the port is opened, so a bad argument never reaches
 * the bus.
 */
#include "display/actions.h"

#include "base/errors.h"
#include "base/numbers.h"
#include "bus/expander_address.h"
#include "display/layout.h"
#include "display/text.h"
#include "lptbus.h"

namespace lptbus::tool {

namespace {

constexpr int kBusyAddress = -1;  // lcd_get_adress: the display stayed busy

const std::string kCheckDisplay = "check the display's wiring, or run 'lptbus detect'";

// Names the expander with its 8-bit write address, so a message points at the bus address to
// check.
std::string display_expander_name()
{
    return "the display's expander at sub-address 0 (" + hex_byte(write_address(kDisplaySubAddress)) + ")";
}

// An absent value passes; a value at or past count throws. For example, row 4 on a four-row
// display gives "row 4 is outside ... (rows 0-3)".
void check_in_range(const char* what, std::optional<int> value, int count, const sim::Geometry& geometry)
{
    if (!value || *value < count) return;
    throw setup_error(std::string(what) + " " + std::to_string(*value) + " is outside the " + geometry.name() +
                      " display (" + what + "s 0-" + std::to_string(count - 1) + ")");
}

}  // namespace

void check_position(const sim::Geometry& geometry, std::optional<int> row, std::optional<int> column)
{
    check_in_range("row", row, geometry.rows, geometry);
    check_in_range("column", column, geometry.columns, geometry);
}

// Rewriting the backlight pins with E low tells the two faults apart without
// the display latching anything.
void throw_display_fault(const std::string& what)
{
    // The backlight write is acknowledged only when the expander takes data, so a zero result
    // means data is refused; otherwise the display itself stayed busy.
    if (lcd_backlight(lcd_BACKLIGHT) == 0) {
        throw no_answer(what + ": " + display_expander_name() +
                        " answers its address but does not acknowledge data: check that it is a PCF8574 and "
                        "nothing else answers at its address");
    }
    throw display_busy(what);
}

void require_display(Session& session)
{
    session.open_port();
    int pins = 0;
    // The pins read are only a probe for presence and are discarded.
    if (_iic_rx_pcf8574(&pins, kDisplaySubAddress) == 0) {
        throw no_answer(display_expander_name() + " did not answer: " + kCheckDisplay);
    }
}

void initialise_display(Session& session)
{
    require_display(session);
    lcd_init();
    // A busy counter right after init means the display never finished initialising.
    if (lcd_get_adress() == kBusyAddress) throw_display_fault("the display did not initialise");
}

void send_instruction(int byte, const std::string& what)
{
    if (lcd_instr(byte) == 0) {
        throw_display_fault("the display did not take " + what + " (" + hex_byte(byte) + ")");
    }
}

void write_text(Session& session, std::string_view bytes, std::optional<int> row, std::optional<int> column)
{
    const sim::Geometry geometry = session.geometry();
    check_position(geometry, row, column);

    require_display(session);
    if (row || column) {
        // The instruction is kSetDdramAddress plus the row's start plus the column, with an absent
        // part taken as 0: if row_start gives 0x40 for row 1, row 1 column 3 sends
        // kSetDdramAddress + 0x43.
        send_instruction(kSetDdramAddress + row_start(geometry, row.value_or(0)) + column.value_or(0),
                         "the cursor position");
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Stops at the first refused character, with the earlier ones already on the display; the
        // message counts characters from 1.
        if (lcd_wchar(static_cast<unsigned char>(bytes[i])) == 0) {
            throw_display_fault("the display did not take character " + std::to_string(i + 1) + " of \"" +
                                encode_escapes(bytes) + "\"");
        }
    }
}

std::string read_text(Session& session, int address, int count)
{
    // A count of 0 skips the check and returns an empty string. Otherwise the last address read is
    // address + count - 1, and it must not pass kMaxDdramAddress.
    if (count > 0 && address + count - 1 > kMaxDdramAddress) {
        throw setup_error("reading " + std::to_string(count) + " characters from " + hex_byte(address) +
                          " runs past the last display address " + hex_byte(kMaxDdramAddress));
    }
    require_display(session);
    // One character at a time: each read starts with a set-address
    // instruction, and whether that crossed says whether the display answered.
    std::string text;
    for (int i = 0; i < count; ++i) {
        int character = 0;
        if (lcd_rchar(&character, address + i) == 0) {
            throw_display_fault("cannot read the display at " + hex_byte(address + i));
        }
        text += static_cast<char>(character);
    }
    return text;
}

}  // namespace lptbus::tool
