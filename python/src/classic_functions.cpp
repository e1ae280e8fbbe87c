// The 35 classic functions and the 3 data objects, one to one. Pointer
// arguments become results: _iic_rx_pcf8574, lcd_rchar and lcd_read_str
// return (result, value).
#include <cstring>
#include <string>
#include <tuple>

#include "bindings.h"
#include "library_call.h"
#include "lptbus.h"
#include "port_session.h"

namespace lptbus::python {

namespace py = pybind11;

namespace {

constexpr std::size_t kStringSize = sizeof lcd_STRING;

void require_port()
{
    const PortOpening opening = library_call([] { return ensure_port(); });
    if (opening.code != LPTBUS_OK) raise_port_error(opening);
}

template <class Result, class... Args>
void def_classic(py::module_& module, const char* name, Result (*function)(Args...), const char* doc)
{
    module.def(
        name,
        [function](Args... args) -> Result {
            require_port();
            return library_call([&] { return function(args...); });
        },
        doc);
}

// get_NAME() and set_NAME(value) for one of the library's int objects.
void def_data(py::module_& module, const std::string& name, int& object)
{
    module.def(("get_" + name).c_str(), [&object] { return library_call([&] { return object; }); },
               name.c_str());
    module.def(("set_" + name).c_str(), [&object](int value) { library_call([&] { object = value; }); },
               (name + " = value").c_str());
}

std::tuple<int, int> rx_pcf8574_into(int sub_address)
{
    require_port();
    return library_call([&] {
        int value = 0;
        const int acknowledged = _iic_rx_pcf8574(&value, sub_address);
        return std::make_tuple(acknowledged, value);
    });
}

std::tuple<int, py::object> rchar_into(int address)
{
    require_port();
    int character = -1;
    const int result = library_call([&] { return lcd_rchar(&character, address); });
    return {result, character < 0 ? py::none() : py::object(py::int_(character))};
}

std::tuple<int, py::bytes> read_str_into(int count, int address)
{
    require_port();
    char text[kStringSize] = {};
    const int result = library_call([&] { return lcd_read_str(count, address, text); });
    return {result, py::bytes(text)};
}

int write_str(const std::string& text)
{
    require_port();
    return library_call([&] { return lcd_write_str(text.c_str()); });
}

py::bytes string_now()
{
    const std::string text = library_call([] { return std::string(lcd_STRING, strnlen(lcd_STRING, kStringSize)); });
    return py::bytes(text);
}

void set_string(const std::string& text)
{
    if (text.size() >= kStringSize) throw py::value_error("lcd_STRING holds at most 31 bytes");
    library_call([&] {
        std::memset(lcd_STRING, 0, kStringSize);
        std::memcpy(lcd_STRING, text.data(), text.size());
    });
}

}  // namespace

void define_classic_functions(py::module_& module)
{
    py::module_ m = module.def_submodule("classic", "The classic functions, one to one.");
    // Raw port access
    def_classic(m, "wait_port", &wait_port, "wait_port() -> 0: one delay of port_delay dummy reads.");
    def_classic(m, "set_port_delay", &set_port_delay, "set_port_delay(count): the unit of all bus timing.");
    def_classic(m, "inp32", &inp32, "inp32(address) -> byte read from an I/O address.");
    def_classic(m, "out32", &out32, "out32(address, value): writes a byte to an I/O address.");
    def_classic(m, "get_status", &get_status, "get_status(unused) -> the status register.");
    def_classic(m, "set_strobe", &set_strobe, "set_strobe(value) -> value: control register = value + 2.");
    def_classic(m, "io_enable", &io_enable, "io_enable() -> 1: control 0x06, the adapter's I/O enable.");
    def_classic(m, "io_disable", &io_disable, "io_disable() -> 1: control 0x02.");
    def_classic(m, "byte_out", &byte_out, "byte_out(value): control 0x07, then value on the data lines.");
    def_classic(m, "byte_in", &byte_in, "byte_in(unused) -> the data lines read as inputs.");
    // Adapter and port
    def_classic(m, "init_iic", &init_iic, "init_iic(selector) -> the port address, or 0 when no adapter answered.");
    def_classic(m, "iic_ok", &iic_ok, "iic_ok() -> the probe's status byte, or 0 when the adapter did not answer.");
    def_classic(m, "deinit_iic", &deinit_iic, "deinit_iic() -> 0: writes back the saved control byte.");
    // Bus lines
    def_classic(m, "sda_high", &sda_high, "sda_high() -> 0: releases SDA.");
    def_classic(m, "sda_low", &sda_low, "sda_low() -> 0: pulls SDA low.");
    def_classic(m, "scl_high", &scl_high, "scl_high() -> 0: releases SCL.");
    def_classic(m, "scl_low", &scl_low, "scl_low() -> 0: pulls SCL low.");
    def_classic(m, "read_sda", &read_sda, "read_sda() -> 1 when SDA reads high.");
    def_classic(m, "read_scl", &read_scl, "read_scl() -> 1 when SCL reads high.");
    def_classic(m, "read_int", &read_int, "read_int() -> the interrupt input; 0 = an interrupt is pending.");
    // Bus transfers
    def_classic(m, "iic_start", &iic_start, "iic_start() -> 0: START (repeated START inside a transaction).");
    def_classic(m, "iic_stop", &iic_stop, "iic_stop() -> 0: STOP.");
    def_classic(m, "iic_send_byte", &iic_send_byte, "iic_send_byte(data) -> 1 when acknowledged.");
    def_classic(m, "iic_read_byte", &iic_read_byte, "iic_read_byte(ack) -> the byte received.");
    // PCF8574 expanders
    def_classic(m, "iic_tx_pcf8574", &iic_tx_pcf8574, "iic_tx_pcf8574(data, sub_address) -> 1 when acknowledged.");
    m.def("_iic_rx_pcf8574", &rx_pcf8574_into,
          "_iic_rx_pcf8574(sub_address) -> (1 when acknowledged else 0, pins or 0).");
    def_classic(m, "iic_rx_pcf8574", &iic_rx_pcf8574, "iic_rx_pcf8574(sub_address) -> the pins, or 0.");
    // Display
    def_classic(m, "lcd_get_adress", &lcd_get_adress, "lcd_get_adress() -> address counter, or -1 while busy.");
    def_classic(m, "lcd_init", &lcd_init, "lcd_init(): 4-bit mode, 2 lines, cleared, cursor on.");
    def_classic(m, "lcd_instr", &lcd_instr, "lcd_instr(instruction) -> 1 when taken.");
    def_classic(m, "lcd_wchar", &lcd_wchar, "lcd_wchar(character) -> 1 when taken.");
    m.def("lcd_rchar", &rchar_into,
          "lcd_rchar(address) -> (the address instruction's result, the character or None).");
    m.def("lcd_write_str", &write_str, "lcd_write_str(text) -> 1: writes up to 16 characters.");
    m.def("lcd_read_str", &read_str_into, "lcd_read_str(count, address) -> (1, the characters read).");
    def_classic(m, "lcd_backlight", &lcd_backlight, "lcd_backlight(on) -> 1 when acknowledged.");
    // The data objects
    def_data(m, "lcd_BACKLIGHT", lcd_BACKLIGHT);
    def_data(m, "lcd_ADRESS", lcd_ADRESS);
    m.def("get_lcd_STRING", &string_now, "lcd_STRING up to its terminator");
    m.def("set_lcd_STRING", &set_string, "lcd_STRING = up to 31 bytes and a terminator");
}

}  // namespace lptbus::python
