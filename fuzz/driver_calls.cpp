#include "driver_calls.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "promises.h"

namespace lptbus::fuzz {
namespace {

constexpr int kCharacterRows = 8;
constexpr int kLongestRow = 40;

// Geometries the driver takes, and a few it must refuse.
struct Shape {
    int columns;
    int rows;
};
constexpr std::array<Shape, 8> kShapes = {
    Shape{8, 1}, Shape{16, 2}, Shape{20, 4}, Shape{40, 2}, Shape{16, 4}, Shape{0, 2}, Shape{17, 2},
    Shape{40, 4}};

// What every driver call returns: OK or one of the header's codes.
void require_status(int status, const char* call)
{
    require_range(status, LPTBUS_ERROR_SDA_HELD, LPTBUS_OK, call);
}

const char* check_status(int status, const char* call)
{
    require_status(status, call);
    return call;
}

int wiring_of(std::string_view name)
{
    return name == "backpack" ? LPTBUS_LCD_BACKPACK : LPTBUS_LCD_CLASSIC;
}

std::vector<char> bytes(FuzzInput& in, int count)
{
    std::vector<char> text;
    for (; count > 0; --count) text.push_back(static_cast<char>(in.byte() | 1));
    return text;
}

}  // namespace

// Mostly the display the bench has; now and then another address, wiring or
// glass, or values the driver must refuse.
void DriverCalls::set_up(FuzzInput& in)
{
    const bool as_fitted = in.below(4) != 0;
    const int address = as_fitted ? bench_.display_expander : (in.flag() ? in.integer() : 0x20 + in.below(0x20));
    const int bench_wiring = wiring_of(bench_.display_wiring);
    const int wiring = as_fitted ? bench_wiring : in.below(2);
    const Shape shape = as_fitted ? Shape{bench_.geometry.columns, bench_.geometry.rows}
                                  : kShapes[static_cast<std::size_t>(in.below(static_cast<int>(kShapes.size())))];
    lptbus_lcd_pins pins{};
    require(lptbus_lcd_wiring(wiring, &pins) == LPTBUS_OK, "lptbus_lcd_wiring", "a preset fills the pins");
    const int status = lptbus_lcd_setup(&lcd_, address, &pins, shape.columns, shape.rows);
    require(status == LPTBUS_OK || status == LPTBUS_ERROR_ARGUMENT, "lptbus_lcd_setup", "OK or ARGUMENT");
    if (as_fitted) require(status == LPTBUS_OK, "lptbus_lcd_setup", "takes the bench's display");
    set_up_ = status == LPTBUS_OK;
    // A fresh description knows nothing of what the display is still doing.
    initialised_ = false;
}

void DriverCalls::require_witnessed(int status, const char* name, bool on_bus) const
{
    if (status == LPTBUS_OK && on_bus)
        witness_.require(witness_.saw_acknowledged(lcd_.address), name, "all it did on the bus was acknowledged there");
}

bool DriverCalls::matches_bench() const
{
    lptbus_lcd_pins fitted{};
    lptbus_lcd_wiring(wiring_of(bench_.display_wiring), &fitted);
    return set_up_ && lcd_.address == bench_.display_expander &&
           std::memcmp(&lcd_.pins, &fitted, sizeof fitted) == 0 &&
           lcd_.columns == bench_.geometry.columns && lcd_.rows == bench_.geometry.rows;
}

// Text printed at a position reads back the same, on a display the driver
// has initialised and nothing else has touched since. Like a host, it
// initialises the display first when it has to.
int DriverCalls::print_and_read_back(FuzzInput& in, bool display_healthy)
{
    if (!initialised_ && matches_bench()) {
        const int status = lptbus_lcd_init(&lcd_);
        require_status(status, "lptbus_lcd_init");
        require_witnessed(status, "lptbus_lcd_init", true);
        initialised_ = status == LPTBUS_OK;
    }
    const int row = in.below(std::max(lcd_.rows, 1));
    const int column = in.below(std::max(lcd_.columns, 1));
    const int room = std::max(lcd_.columns - column, 1);
    const std::vector<char> text = [&] {
        std::vector<char> t = bytes(in, 1 + in.below(room));
        t.push_back('\0');
        return t;
    }();
    // The text is UTF-8, or bytes that are not: what reaches the display is
    // its codes on the ROM, one per character, broken sequences included.
    const int length = static_cast<int>(text.size()) - 1;
    std::vector<unsigned char> codes(static_cast<std::size_t>(length));
    int replaced = 0;
    const int count = lptbus_lcd_encode(lcd_.rom, text.data(), length, codes.data(), length, &replaced);
    require(count >= 1 && count <= length && replaced <= count, "lptbus_lcd_encode",
            "one code per character, at least one, never more than the bytes");
    std::vector<char> back(static_cast<std::size_t>(count) + 1);
    witness_.begin_call();
    const int entry = lptbus_lcd_entry(&lcd_, 1);
    require_witnessed(entry, "lptbus_lcd_entry", true);
    witness_.begin_call();
    const int printed = lptbus_lcd_print_at(&lcd_, row, column, text.data());
    require_witnessed(printed, "lptbus_lcd_print_at", true);
    witness_.begin_call();
    const int read = lptbus_lcd_read(&lcd_, row, column, back.data(), count);
    require_witnessed(read, "lptbus_lcd_read", true);
    require_status(entry, "lptbus_lcd_entry");
    require_status(printed, "lptbus_lcd_print_at");
    require_status(read, "lptbus_lcd_read");
    if (display_healthy && initialised_ && matches_bench()) {
        require(entry == LPTBUS_OK && printed == LPTBUS_OK && read == LPTBUS_OK, "lptbus_lcd_print_at",
                "succeeds on a healthy bench");
        require(std::memcmp(back.data(), codes.data(), static_cast<std::size_t>(count)) == 0, "lptbus_lcd_read",
                "reads back the codes of the text printed");
    }
    return read;
}

const char* DriverCalls::call(FuzzInput& in, bool display_healthy)
{
    if (!set_up_ && in.below(4) != 0) set_up(in);
    // The driver drives whatever hangs on its expander's pins: with another
    // wiring or address than the display's, the display sees garbage.
    if (!matches_bench()) initialised_ = false;
    int status = LPTBUS_OK;
    const char* name = "";
    bool on_bus = true;  // the call goes on the bus when it succeeds
    switch (in.below(19)) {
    case 0:
        name = "lptbus_lcd_init";
        status = lptbus_lcd_init(&lcd_);
        initialised_ = status == LPTBUS_OK && matches_bench();
        break;
    case 1: name = "lptbus_lcd_clear"; status = lptbus_lcd_clear(&lcd_); break;
    case 2: name = "lptbus_lcd_home"; status = lptbus_lcd_home(&lcd_); break;
    case 3: name = "lptbus_lcd_set_cursor"; status = lptbus_lcd_set_cursor(&lcd_, in.integer(), in.integer()); break;
    case 4: {
        name = "lptbus_lcd_print";
        std::vector<char> text = bytes(in, in.below(kLongestRow + kLongestRow));
        text.push_back('\0');
        if (in.flag()) {
            const bool with_text = in.flag();
            status = lptbus_lcd_print(&lcd_, with_text ? text.data() : nullptr);
            on_bus = with_text && text.size() > 1;
            break;
        }
        // A length within the text (its terminator included), or -1, or one
        // the driver must refuse untouched.
        name = "lptbus_lcd_print_utf8";
        const int length = in.flag() ? in.below(static_cast<int>(text.size()) + 1) - 1 : std::min(in.integer(), -2);
        int replaced = -1;
        const int row = in.flag() ? -1 : in.integer();
        status = lptbus_lcd_print_utf8(&lcd_, row, in.integer(), text.data(), length, &replaced);
        on_bus = row != -1 || (length == -1 ? text.size() > 1 : length > 0);
        require(replaced >= 0 && replaced <= std::max(length, static_cast<int>(text.size())), name,
                "counts no more characters than there are");
        break;
    }
    case 5: {
        name = "lptbus_lcd_write";
        const int length = in.flag() ? in.below(kLongestRow + 1) : in.integer();
        // Exactly length bytes on the heap, when length is one a buffer can have.
        std::vector<char> written(length >= 0 && length <= kLongestRow ? static_cast<std::size_t>(length) : 0);
        for (char& c : written) c = static_cast<char>(in.byte());
        const bool fits = written.size() == static_cast<std::size_t>(std::max(length, 0));
        status = lptbus_lcd_write(&lcd_, fits && in.flag() ? written.data() : nullptr, fits ? length : std::min(length, 0));
        on_bus = fits && length > 0;
        break;
    }
    case 6: {
        name = "lptbus_lcd_print_at";
        std::vector<char> text = bytes(in, in.below(kLongestRow + 1));
        text.push_back('\0');
        status = lptbus_lcd_print_at(&lcd_, in.integer(), in.integer(), in.flag() ? text.data() : nullptr);
        break;
    }
    case 7: name = "lptbus_lcd_cursor"; status = lptbus_lcd_cursor(&lcd_, in.integer()); break;
    case 8: name = "lptbus_lcd_blink"; status = lptbus_lcd_blink(&lcd_, in.integer()); break;
    case 9: name = "lptbus_lcd_display"; status = lptbus_lcd_display(&lcd_, in.integer()); break;
    case 10:
        name = "lptbus_lcd_scroll";
        status = in.flag() ? lptbus_lcd_scroll(&lcd_, in.integer()) : lptbus_lcd_entry(&lcd_, in.integer());
        break;
    case 11: name = "lptbus_lcd_backlight"; status = lptbus_lcd_backlight(&lcd_, in.integer()); break;
    case 12: {
        name = "lptbus_lcd_define_char";
        std::vector<unsigned char> rows(kCharacterRows);
        for (unsigned char& r : rows) r = static_cast<unsigned char>(in.byte());
        status = lptbus_lcd_define_char(&lcd_, in.integer(), in.flag() ? rows.data() : nullptr);
        break;
    }
    case 13: {
        name = "lptbus_lcd_read";
        const int count = in.flag() ? in.below(kLongestRow + 1) : in.integer();
        // count + 1 bytes, the room the header asks for; no row is longer
        // than kLongestRow, so a larger count must be refused untouched.
        std::vector<char> buffer(count >= 0 && count <= kLongestRow ? static_cast<std::size_t>(count) + 1 : 1);
        status = lptbus_lcd_read(&lcd_, in.integer(), in.integer(), in.flag() ? buffer.data() : nullptr, count);
        if (status == LPTBUS_OK)
            require(buffer[std::min(static_cast<std::size_t>(std::max(count, 0)), buffer.size() - 1)] == '\0', name,
                    "terminated after count characters");
        break;
    }
    case 17: {
        name = "lptbus_lcd_read_utf8";
        const int count = in.flag() ? in.below(kLongestRow + 1) : in.integer();
        // Exactly size bytes on the heap; the driver must not write past them.
        const int size = in.flag() ? LPTBUS_LCD_UTF8_SIZE(std::clamp(count, 0, kLongestRow)) : in.below(kLongestRow);
        std::vector<char> text(static_cast<std::size_t>(std::max(size, 1)));
        status = lptbus_lcd_read_utf8(&lcd_, in.integer(), in.integer(), count, in.flag() ? text.data() : nullptr, size);
        if (status == LPTBUS_OK) require(std::memchr(text.data(), '\0', text.size()) != nullptr, name, "terminated");
        break;
    }
    case 14: {
        name = "lptbus_lcd_address";
        const int address = lptbus_lcd_address(&lcd_);
        require(address <= 127 && address >= LPTBUS_ERROR_SDA_HELD, name, "0..127 or a code");
        require_witnessed(address >= 0 ? LPTBUS_OK : address, name, true);
        return name;
    }
    case 15: {
        name = "lptbus_lcd_setup";
        lptbus_lcd_pins pins{};
        const int preset = lptbus_lcd_wiring(in.integer(), in.flag() ? &pins : nullptr);
        require(preset == LPTBUS_OK || preset == LPTBUS_ERROR_ARGUMENT, "lptbus_lcd_wiring", "OK or ARGUMENT");
        set_up(in);
        return name;
    }
    default: name = "lptbus_lcd_read"; return check_status(print_and_read_back(in, display_healthy), name);
    }
    require_status(status, name);
    require_witnessed(status, name, on_bus);
    return name;
}

}  // namespace lptbus::fuzz
