// Raising the package's own exceptions (lptbus.errors) from native code.
#pragma once

#include <pybind11/pybind11.h>

namespace lptbus::python {

// Raises lptbus.errors.<name>(*args). Call with the interpreter's lock held.
template <class... Args>
[[noreturn]] void raise_error(const char* name, Args&&... args)
{
    const pybind11::object type = pybind11::module_::import("lptbus.errors").attr(name);
    const pybind11::object error = type(std::forward<Args>(args)...);
    PyErr_SetObject(type.ptr(), error.ptr());
    throw pybind11::error_already_set();
}

}  // namespace lptbus::python
