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

    // attach and detach run on the default bus, under its lock; the other
    // methods under the bench's own lock, at which the bus that drives the
    // bench takes turns too: a bench's state changes while the library
    // works on it. A refusal of the bench library is a ValueError
    // (std::invalid_argument) with its reason; a file it cannot write, an
    // OSError.
    using Bench = BenchHandle;
    py::class_<Bench>(module, "BenchHandle", "A bench of the bench library (lptbus_bench.h).")
        .def(py::init<const std::string&>(), py::arg("options"))
        .def("attach", [](Bench& b) { library_call([&] { b.attach(); }); })
        .def("detach", [](Bench& b) { library_call([&] { b.detach(); }); })
        .def("events", [](Bench& b) { return locked_call(b.lock(), [&] { return b.events(); }); })
        .def("clear_events", [](Bench& b) { locked_call(b.lock(), [&] { b.clear_events(); }); })
        .def("picture", [](Bench& b) { return locked_call(b.lock(), [&] { return b.picture(); }); })
        .def("svg", [](Bench& b) { return locked_call(b.lock(), [&] { return b.svg(); }); })
        .def("console", [](Bench& b) { return locked_call(b.lock(), [&] { return b.console(); }); })
        .def("pins", [](Bench& b, int address) { return locked_call(b.lock(), [&] { return b.pins(address); }); })
        .def("set_pins_pulled",
             [](Bench& b, int address, int mask) { locked_call(b.lock(), [&] { b.set_pins_pulled(address, mask); }); })
        .def("now_ns", [](Bench& b) { return locked_call(b.lock(), [&] { return b.now_ns(); }); })
        .def("accesses", [](Bench& b) { return locked_call(b.lock(), [&] { return b.accesses(); }); })
        .def("set_faults",
             [](Bench& b, const std::string& faults) { locked_call(b.lock(), [&] { b.set_faults(faults); }); })
        .def("start_trace",
             [](Bench& b, const std::string& path) {
                 raise_os_error(locked_call(b.lock(), [&] { return b.start_trace(path); }));
             })
        .def("stop_trace",
             [](Bench& b) { raise_os_error(locked_call(b.lock(), [&] { return b.stop_trace(); })); });
}

}  // namespace lptbus::python
