#include <cstdint>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <pybind11/stl.h>

#include "bindings.h"
#include "bus_session.h"
#include "library_call.h"
#include "lptbus.h"
#include "port_session.h"

namespace lptbus::python {

namespace py = pybind11;

namespace {

// One message as Python hands it over: bytes to write, or a count to read.
using Message = std::tuple<int, std::variant<py::bytes, int>>;
// The transfer's result: status, failed message, failed byte, bytes read per read message.
using TransferResult = std::tuple<int, int, int, std::vector<py::bytes>>;

struct Buffer {
    std::uint16_t address = 0;
    bool read = false;
    std::string bytes;
};

TransferResult transfer_on(BusSession& bus, const std::vector<Message>& messages, int poll_ms)
{
    std::vector<Buffer> buffers;
    for (const auto& [address, payload] : messages) {
        Buffer buffer{static_cast<std::uint16_t>(address), false, {}};
        if (const auto* out = std::get_if<py::bytes>(&payload)) {
            buffer.bytes = *out;
        } else {
            buffer.read = true;
            buffer.bytes.assign(static_cast<std::size_t>(std::get<int>(payload)), '\0');
        }
        buffers.push_back(std::move(buffer));
    }
    lptbus_i2c_result where{};
    const int status = bus.call([&] {
        std::vector<lptbus_i2c_msg> msgs;
        for (Buffer& buffer : buffers) {
            msgs.push_back({buffer.address, static_cast<unsigned short>(buffer.read ? LPTBUS_I2C_READ : 0),
                            static_cast<unsigned short>(buffer.bytes.size()),
                            reinterpret_cast<unsigned char*>(buffer.bytes.data())});
        }
        return lptbus_bus_transfer_polled(bus.handle(), msgs.data(), static_cast<int>(msgs.size()), &where, poll_ms);
    });
    std::vector<py::bytes> received;
    for (const Buffer& buffer : buffers) {
        if (buffer.read) received.emplace_back(buffer.bytes);
    }
    return {status, where.message, where.byte, received};
}

TransferResult transfer(const std::vector<Message>& messages, int poll_ms)
{
    return transfer_on(BusSession::default_bus(), messages, poll_ms);
}

using RecoveryResult = std::tuple<int, int, int, int, int>;

// lptbus_i2c_recover: (status, port, state, clocks, released).
RecoveryResult recover(int selector)
{
    lptbus_i2c_recovery found{};
    const int status = library_call([&] { return lptbus_i2c_recover(selector, &found); });
    return {status, found.port, found.state, found.clocks, found.released};
}

// lptbus_bus_recover on the bus's port, as recover() gives it.
RecoveryResult recover_on(BusSession& bus)
{
    lptbus_i2c_recovery found{};
    const int status = bus.call([&] { return lptbus_bus_recover(bus.handle(), &found); });
    return {status, found.port, found.state, found.clocks, found.released};
}

}  // namespace

void define_bus_functions(py::module_& module)
{
    module.def(
        "adapter_open", [](int selector) { return library_call([&] { return init_iic(selector); }); },
        "init_iic(selector) on whatever is attached; the port address, or 0.");
    module.def(
        "port_open",
        [](int base) {
            const PortOpening opening = library_call([&] { return open_real_port(base); });
            return std::make_tuple(opening.code, opening.reason);
        },
        "Opens the real port at base (0: any standard one): (code, reason).");
    module.def(
        "port_close", [] { library_call([] { close_real_port(); }); }, "Closes the real port, if open.");
    module.def(
        "set_clock_stretching",
        [](bool honoured) { library_call([&] { lptbus_set_clock_stretching(honoured ? 1 : 0); }); },
        "lptbus_set_clock_stretching: whether the master reads SCL back after a release.");
    module.def(
        "clock_stretching", [] { return library_call([] { return lptbus_get_clock_stretching(); }) != 0; },
        "lptbus_get_clock_stretching, as a bool.");
    module.def("transfer", &transfer, py::arg("messages"), py::arg("poll_ms") = 0,
               "Messages (address, bytes to write | count to read) as one transaction, tried again for "
               "up to poll_ms while the first address goes unanswered: "
               "(status, failed message, failed byte, bytes read).");
    module.def("recover", &recover,
               "lptbus_i2c_recover(selector): (status, port, state, clocks, released).");

    // One bus, its calls taking turns at its own lock: the default bus, or a
    // bus of its own on a bench. Methods return the library's codes.
    py::class_<BusSession>(module, "BusSession", "A bus: the default bus, or one of its own on a bench.")
        .def(py::init<>())
        .def("open", &BusSession::open, py::arg("bench"), py::arg("base"),
             "Opens a bus of its own on the bench at base (0 searches): (code, reason). Keep the bench.")
        .def("close", &BusSession::close, "Closes a bus of its own; nothing for the default bus.")
        .def("transfer", &transfer_on, py::arg("messages"), py::arg("poll_ms") = 0,
             "As the module's transfer, on this bus.")
        .def("recover", &recover_on, "lptbus_bus_recover: (status, port, state, clocks, released).")
        .def(
            "port", [](BusSession& bus) { return bus.call([&] { return lptbus_bus_port(bus.handle()); }); },
            "The port the adapter answered at, or a negative code.")
        .def(
            "set_delay",
            [](BusSession& bus, int delay) { return bus.call([&] { return lptbus_bus_set_delay(bus.handle(), delay); }); },
            "The port delay, the unit of all bus timing.")
        .def(
            "set_clock_stretching",
            [](BusSession& bus, bool honoured) {
                return bus.call([&] { return lptbus_bus_set_clock_stretching(bus.handle(), honoured ? 1 : 0); });
            },
            "Whether the master reads SCL back after a release.")
        .def(
            "clock_stretching",
            [](BusSession& bus) { return bus.call([&] { return lptbus_bus_clock_stretching(bus.handle()); }) == 1; },
            "Whether it does, as a bool.");
    module.attr("default_bus") = py::cast(&BusSession::default_bus(), py::return_value_policy::reference);
}

}  // namespace lptbus::python
