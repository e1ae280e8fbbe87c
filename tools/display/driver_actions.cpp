#include "display/driver_actions.h"

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "base/numbers.h"
#include "display/actions.h"
#include "display/layout.h"
#include "display/text.h"

namespace lptbus::tool {

namespace {

std::string expander_name(const Session& session)
{
    return "the display's expander at " + hex_byte(session.lcd().address) + " (--lcd)";
}

// Whether codes, taken as UTF-8 text, are written as exactly those codes:
// then the call that moves the cursor and writes text in one transaction
// can carry them. Not so for code 0, which ends the text, nor for a code
// that is no ASCII character of the ROM.
bool reads_as_itself(std::string_view codes, int rom)
{
    if (codes.find('\0') != std::string_view::npos) return false;
    std::vector<unsigned char> mapped(codes.size());
    int replaced = 0;
    const int count = lptbus_lcd_encode(rom, codes.data(), static_cast<int>(codes.size()), mapped.data(),
                                        static_cast<int>(mapped.size()), &replaced);
    return replaced == 0 && count == static_cast<int>(codes.size()) &&
           std::equal(mapped.begin(), mapped.end(), codes.begin(),
                      [](unsigned char code, char c) { return code == static_cast<unsigned char>(c); });
}

}  // namespace

void with_driver(Session& session, const std::string& what, const std::function<int(lptbus_lcd*)>& op)
{
    const int result = op(&session.display_driver());
    switch (result) {
    case LPTBUS_OK: return;
    case LPTBUS_ERROR_NACK_ADDRESS:
        throw no_answer(what + ": " + expander_name(session) +
                        " did not answer: check --lcd and the display's wiring");
    case LPTBUS_ERROR_NACK_DATA:
        throw no_answer(what + ": " + expander_name(session) +
                        " answers its address but does not acknowledge data: check that it is a PCF8574");
    case LPTBUS_ERROR_TIMEOUT: {
        // The clock, or the busy flag the driver waited on.
        const std::optional<std::string> clock = session.clock_fault();
        if (clock) throw line_fault(what + ": " + *clock + "; " + kSclAdvice);
        throw display_busy(what);
    }
    case LPTBUS_ERROR_SDA_HELD: throw line_fault(what + ": " + kSdaHeldLow);
    default: throw setup_error(what + ": the display driver refused it (code " + std::to_string(result) + ")");
    }
}

void confirm_ready(Session& session, const std::string& what)
{
    with_driver(session, what, [](lptbus_lcd* lcd) {
        const int counter = lptbus_lcd_address(lcd);
        return counter < 0 ? counter : LPTBUS_OK;
    });
}

void with_driver_taken(Session& session, const std::string& what, const std::function<int(lptbus_lcd*)>& op)
{
    with_driver(session, what, op);
    confirm_ready(session, what);
}

void with_driver_when_ready(Session& session, const std::string& what, const std::function<int(lptbus_lcd*)>& op)
{
    confirm_ready(session, what);
    with_driver(session, what, op);
}

void driver_write_text(Session& session, std::string_view bytes, std::optional<int> row, std::optional<int> column)
{
    check_position(session.geometry(), row, column);
    const std::string what = "cannot write \"" + encode_escapes(bytes) + "\"";
    const int length = static_cast<int>(bytes.size());
    if (!row && !column) {
        with_driver(session, what, [&](lptbus_lcd* lcd) { return lptbus_lcd_write(lcd, bytes.data(), length); });
        return;
    }
    const int r = row.value_or(0);
    const int c = column.value_or(0);
    if (reads_as_itself(bytes, session.lcd().rom)) {
        // One transaction: the cursor move and the text.
        const std::string text(bytes);
        with_driver(session, what, [&](lptbus_lcd* lcd) { return lptbus_lcd_print_at(lcd, r, c, text.c_str()); });
        return;
    }
    with_driver(session, what, [&](lptbus_lcd* lcd) { return lptbus_lcd_set_cursor(lcd, r, c); });
    with_driver(session, what, [&](lptbus_lcd* lcd) { return lptbus_lcd_write(lcd, bytes.data(), length); });
}

std::string driver_read_text(Session& session, int address, int count)
{
    const sim::Geometry geometry = session.geometry();
    const auto cell = cell_at(geometry, address);
    if (!cell || cell->column + count > geometry.columns) {
        throw setup_error("reading " + std::to_string(count) + " characters from " + hex_byte(address) +
                          " leaves the visible cells of the " + geometry.name() + " display");
    }
    std::vector<char> text(static_cast<std::size_t>(count) + 1);
    with_driver(session, "cannot read the display at " + hex_byte(address), [&](lptbus_lcd* lcd) {
        return lptbus_lcd_read(lcd, cell->row, cell->column, text.data(), count);
    });
    return {text.data(), static_cast<std::size_t>(count)};
}

}  // namespace lptbus::tool
