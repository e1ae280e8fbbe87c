#include <string>

#include <pybind11/stl.h>

#include "bench_handle.h"
#include "bindings.h"
#include "library_call.h"

namespace lptbus::python {

namespace py = pybind11;

namespace {

// A file the bench could not write, as Python's own file functions say it.
void raise_os_error(const std::string& reason)
{
    if (reason.empty()) return;
    PyErr_SetString(PyExc_OSError, reason.c_str());
    throw py::error_already_set();
}

}  // namespace

void define_bench(py::module_& module)
{
    module.def("device_types", &BenchHandle::device_types,
               "The bench's device registry: (name, description, lowest, highest).");
    module.def("bench_options", &BenchHandle::options,
               "The bench's options: (name, kind, group, lowest, highest, default, Python keyword).");
    module.attr("BENCH_OPTION_SWITCH") = LPTBUS_BENCH_OPTION_SWITCH;
    module.attr("BENCH_OPTION_NUMBER") = LPTBUS_BENCH_OPTION_NUMBER;
    module.attr("BENCH_OPTION_LIST") = LPTBUS_BENCH_OPTION_LIST;
    module.attr("BENCH_OPTION_FAULT") = LPTBUS_BENCH_OPTION_FAULT;

    // Every method runs under the library's lock: a bench's state changes
    // while the library works on it. A refusal of the bench library is a
    // ValueError (std::invalid_argument) with its reason; a file it cannot
    // write, an OSError.
    py::class_<BenchHandle>(module, "BenchHandle", "A bench of the bench library (lptbus_bench.h).")
        .def(py::init<const std::string&>(), py::arg("options"))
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
             [](BenchHandle& b, const std::string& faults) { library_call([&] { b.set_faults(faults); }); })
        .def("start_trace",
             [](BenchHandle& b, const std::string& path) {
                 raise_os_error(library_call([&] { return b.start_trace(path); }));
             })
        .def("stop_trace", [](BenchHandle& b) { raise_os_error(library_call([&] { return b.stop_trace(); })); });
}

}  // namespace lptbus::python
