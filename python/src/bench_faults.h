// The bench's faults by name, as Python names them: the fields of
// sim::Faults. Flags take a truth value, scl_stretch_ns and
// sda_held_for_clocks a count, absent_expanders and nack_data_expanders a
// list of sub-addresses.
#pragma once

#include <pybind11/pybind11.h>

#include "sim/config.h"

namespace lptbus::python {

// Raises ValueError for a name that is no fault or a value it cannot take.
sim::Faults faults_from(const pybind11::dict& faults);

pybind11::list fault_names();

}  // namespace lptbus::python
