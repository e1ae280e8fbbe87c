// The display driver (lptbus_bus_lcd_*) as the Python package's Display uses
// it: one handle per display on its bus, every call one turn at the bus's lock, with
// the library's result code handed back for the package to raise from.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "bindings.h"
#include "bus_session.h"
#include "library_call.h"
#include "lptbus.h"
#include "lptbus.hpp"

namespace lptbus::python {

namespace py = pybind11;

namespace {

constexpr int kCustomCharacterRows = 8;
constexpr int kCursorHere = -1;  // row and column of a write that goes where the cursor is
constexpr int kLongestRow = 40;  // columns of the widest geometry lptbus_lcd_setup takes
constexpr int kRowDots = 0x1F;  // a custom character row: five dots, bit 4 the leftmost

lptbus_lcd_pins pins_of(const std::string& wiring)
{
    lptbus_lcd_pins pins{};
    const std::optional<Wiring> preset = wiring_named(wiring);
    if (!preset || lptbus_lcd_wiring(static_cast<int>(*preset), &pins) != LPTBUS_OK) {
        std::string message = "no display wiring called '";
        message += wiring;
        message += "': 'classic' or 'backpack'";
        throw py::value_error(message);
    }
    return pins;
}

// One display on a bus: the driver's state for it, handed to every call.
class DisplayHandle {
public:
    DisplayHandle(BusSession& bus, int address, const std::string& wiring, int columns, int rows) : bus_(bus)
    {
        const lptbus_lcd_pins pins = pins_of(wiring);
        if (lptbus_lcd_setup(&lcd_, address, &pins, columns, rows) != LPTBUS_OK) {
            throw py::value_error("the display driver takes a PCF8574 at 0x20-0x27 or 0x38-0x3F and 8, 16, 20, "
                                  "24 or 40 columns on 1 or 2 rows, or 16 or 20 on 4");
        }
    }

    // Runs one driver function on this display; its result code.
    template <class Function, class... Args>
    int call(Function function, Args... args)
    {
        return bus_.call([&] { return function(bus_.handle(), &lcd_, args...); });
    }

    // The display's character ROM, LPTBUS_LCD_ROM_A00 or _A02.
    int set_rom(int rom)
    {
        return bus_.call([&] { return lptbus_lcd_set_rom(&lcd_, rom); });
    }

    // UTF-8 text at row and column (kCursorHere: where the cursor is), in one
    // transaction: (result, characters shown as '?').
    std::pair<int, int> print(const std::string& text, int row, int column)
    {
        int replaced = 0;
        const int result = bus_.call([&] {
            return lptbus_bus_lcd_print_utf8(bus_.handle(), &lcd_, row, column, text.data(),
                                             static_cast<int>(text.size()), &replaced);
        });
        return {result, replaced};
    }

    // (result, the text read, UTF-8).
    std::pair<int, py::bytes> read_text(int row, int column, int count)
    {
        if (count < 0) throw py::value_error("count must not be negative");
        // No row is longer: the driver refuses the count, and the room for it
        // is not worked out.
        if (count > kLongestRow) return {LPTBUS_ERROR_ARGUMENT, py::bytes()};
        std::vector<char> buffer(static_cast<std::size_t>(LPTBUS_LCD_UTF8_SIZE(count)), '\0');
        const int result = bus_.call([&] {
            return lptbus_bus_lcd_read_utf8(bus_.handle(), &lcd_, row, column, count, buffer.data(),
                                            static_cast<int>(buffer.size()));
        });
        return {result, py::bytes(std::string(buffer.data()))};
    }

    // Raw character codes at row and column (kCursorHere: where the cursor
    // is): a move, then the write.
    int write(const std::string& codes, int row, int column)
    {
        return bus_.call([&] {
            const auto length = static_cast<int>(codes.size());
            if (row == kCursorHere) return lptbus_bus_lcd_write(bus_.handle(), &lcd_, codes.data(), length);
            const int moved = lptbus_bus_lcd_set_cursor(bus_.handle(), &lcd_, row, column);
            return moved != LPTBUS_OK ? moved : lptbus_bus_lcd_write(bus_.handle(), &lcd_, codes.data(), length);
        });
    }

    // (result, the character codes read).
    std::pair<int, py::bytes> read(int row, int column, int count)
    {
        if (count < 0) throw py::value_error("count must not be negative");
        std::vector<char> buffer(static_cast<std::size_t>(count) + 1, '\0');
        const int result =
            bus_.call([&] { return lptbus_bus_lcd_read(bus_.handle(), &lcd_, row, column, buffer.data(), count); });
        return {result, py::bytes(buffer.data(), static_cast<std::size_t>(count))};
    }

    int define_char(int index, const std::vector<int>& rows)
    {
        if (rows.size() != kCustomCharacterRows) throw py::value_error("a custom character has 8 rows");
        std::array<unsigned char, kCustomCharacterRows> bitmap{};
        for (std::size_t row = 0; row < bitmap.size(); ++row) {
            // Five dots a row: a higher bit has no dot to light.
            if (rows[row] < 0 || rows[row] > kRowDots) {
                throw py::value_error("row " + std::to_string(row) + " of a custom character is " +
                                      std::to_string(rows[row]) + ": five dots take 0 to 31");
            }
            bitmap[row] = static_cast<unsigned char>(rows[row]);
        }
        return bus_.call([&] { return lptbus_bus_lcd_define_char(bus_.handle(), &lcd_, index, bitmap.data()); });
    }

private:
    BusSession& bus_;  // kept alive by the Python object
    lptbus_lcd lcd_{};
};

}  // namespace

void define_display(py::module_& module)
{
    using Handle = DisplayHandle;
    py::class_<Handle>(module, "DisplayHandle", "A display on the driver lptbus_bus_lcd_*, on a bus; methods return result codes.")
        .def(py::init<BusSession&, int, const std::string&, int, int>(), py::arg("bus"), py::arg("address"),
             py::arg("wiring"), py::arg("columns"), py::arg("rows"), py::keep_alive<1, 2>())
        .def("init", [](Handle& d) { return d.call(lptbus_bus_lcd_init); })
        .def("clear", [](Handle& d) { return d.call(lptbus_bus_lcd_clear); })
        .def("home", [](Handle& d) { return d.call(lptbus_bus_lcd_home); })
        .def("set_cursor", [](Handle& d, int row, int column) { return d.call(lptbus_bus_lcd_set_cursor, row, column); })
        .def("write", &Handle::write, py::arg("text"), py::arg("row") = kCursorHere, py::arg("column") = kCursorHere)
        .def("read", &Handle::read)
        .def("set_rom", &Handle::set_rom)
        .def("print", &Handle::print, py::arg("text"), py::arg("row") = kCursorHere, py::arg("column") = kCursorHere)
        .def("read_text", &Handle::read_text)
        .def("cursor", [](Handle& d, bool on) { return d.call(lptbus_bus_lcd_cursor, on ? 1 : 0); })
        .def("blink", [](Handle& d, bool on) { return d.call(lptbus_bus_lcd_blink, on ? 1 : 0); })
        .def("display", [](Handle& d, bool on) { return d.call(lptbus_bus_lcd_display, on ? 1 : 0); })
        .def("scroll", [](Handle& d, bool right) { return d.call(lptbus_bus_lcd_scroll, right ? 1 : 0); })
        .def("entry", [](Handle& d, bool left_to_right) { return d.call(lptbus_bus_lcd_entry, left_to_right ? 1 : 0); })
        .def("autoscroll", [](Handle& d, bool on) { return d.call(lptbus_bus_lcd_autoscroll, on ? 1 : 0); })
        .def("backlight", [](Handle& d, bool on) { return d.call(lptbus_bus_lcd_backlight, on ? 1 : 0); })
        .def("define_char", &Handle::define_char)
        .def("address", [](Handle& d) { return d.call(lptbus_bus_lcd_address); });
}

}  // namespace lptbus::python
