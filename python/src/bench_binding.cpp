#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <pybind11/stl.h>

#include "bench_faults.h"
#include "bench_handle.h"
#include "bindings.h"
#include "library_call.h"
#include "sim/device_registry.h"

namespace lptbus::python {

namespace py = pybind11;

namespace {

// One more device: registry name, 7-bit address, variant.
using Placement = std::tuple<std::string, int, std::string>;

sim::BenchConfig config_from(int expanders, const std::vector<Placement>& devices, const py::dict& faults,
                             const std::string& geometry, bool display, int display_address,
                             const std::string& display_wiring, std::uint64_t access_ns)
{
    sim::BenchConfig config;
    config.expanders = static_cast<std::uint8_t>(expanders);
    for (const auto& [type, address, variant] : devices) {
        config.devices.push_back({type, static_cast<std::uint8_t>(address), variant});
    }
    config.faults = faults_from(faults);
    const auto parsed = sim::Geometry::parse(geometry);
    if (!parsed) throw py::value_error("no display geometry called '" + geometry + "'");
    config.geometry = *parsed;
    config.display = display;
    config.display_expander = static_cast<std::uint8_t>(display_address);
    config.display_wiring = display_wiring;
    config.access_ns = access_ns;
    return config;
}

py::list device_types()
{
    py::list types;
    for (const sim::DeviceType& type : sim::device_types()) {
        types.append(py::make_tuple(std::string(type.name), std::string(type.description), type.lowest_address,
                                    type.highest_address));
    }
    return types;
}

}  // namespace

void define_bench(py::module_& module)
{
    module.def("device_types", &device_types, "The bench's device registry: (name, description, lowest, highest).");
    module.def("fault_names", &fault_names, "The names of the bench's faults.");

    // Every method runs under the library's lock: a bench's state changes
    // while the library works on it.
    py::class_<BenchHandle>(module, "BenchHandle", "A virtual bench (sim::Bench).")
        .def(py::init([](int expanders, const std::vector<Placement>& devices, const py::dict& faults,
                         const std::string& geometry, bool display, int display_address,
                         const std::string& display_wiring, std::uint64_t access_ns) {
                 return std::make_unique<BenchHandle>(config_from(expanders, devices, faults, geometry, display,
                                                                  display_address, display_wiring, access_ns));
             }),
             py::arg("expanders"), py::arg("devices"), py::arg("faults"), py::arg("geometry"), py::arg("display"),
             py::arg("display_address"), py::arg("display_wiring"), py::arg("access_ns"))
        .def("attach", [](BenchHandle& b) { library_call([&] { b.attach(); }); })
        .def("detach", [](BenchHandle& b) { library_call([&] { b.detach(); }); })
        .def("events", [](const BenchHandle& b) { return library_call([&] { return b.events(); }); })
        .def("clear_events", [](BenchHandle& b) { library_call([&] { b.clear_events(); }); })
        .def("picture", [](const BenchHandle& b) { return library_call([&] { return b.picture(); }); })
        .def("svg", [](const BenchHandle& b) { return library_call([&] { return b.svg(); }); })
        .def("console", [](const BenchHandle& b) { return library_call([&] { return b.console(); }); })
        .def("pins", [](const BenchHandle& b, int address) { return library_call([&] { return b.pins(address); }); })
        .def("set_pins_pulled",
             [](BenchHandle& b, int address, int mask) { library_call([&] { b.set_pins_pulled(address, mask); }); })
        .def("now_ns", [](const BenchHandle& b) { return library_call([&] { return b.now_ns(); }); })
        .def("accesses", [](const BenchHandle& b) { return library_call([&] { return b.accesses(); }); })
        .def("set_faults",
             [](BenchHandle& b, const py::dict& faults) {
                 const sim::Faults parsed = faults_from(faults);
                 library_call([&] { b.set_faults(parsed); });
             })
        .def("start_trace",
             [](BenchHandle& b, const std::string& path) { library_call([&] { b.start_trace(path); }); })
        .def("stop_trace", [](BenchHandle& b) { library_call([&] { b.stop_trace(); }); });
}

}  // namespace lptbus::python
