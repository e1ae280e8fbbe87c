#include "bench_faults.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace lptbus::python {

namespace py = pybind11;

namespace {

using FlagField = bool sim::Faults::*;
using MaskField = std::uint8_t sim::Faults::*;

constexpr std::array kFlags = {
    std::pair<std::string_view, FlagField>{"adapter_absent", &sim::Faults::adapter_absent},
    std::pair<std::string_view, FlagField>{"loopback_broken", &sim::Faults::loopback_broken},
    std::pair<std::string_view, FlagField>{"status_reads_ff", &sim::Faults::status_reads_ff},
    std::pair<std::string_view, FlagField>{"scl_stuck_low", &sim::Faults::scl_stuck_low},
    std::pair<std::string_view, FlagField>{"sda_stuck_low", &sim::Faults::sda_stuck_low},
    std::pair<std::string_view, FlagField>{"display_busy_forever", &sim::Faults::display_busy_forever},
};

constexpr std::array kExpanderSets = {
    std::pair<std::string_view, MaskField>{"absent_expanders", &sim::Faults::absent_expanders},
    std::pair<std::string_view, MaskField>{"nack_data_expanders", &sim::Faults::nack_data_expanders},
};

constexpr std::string_view kStretch = "scl_stretch_ns";
constexpr std::string_view kHeldClocks = "sda_held_for_clocks";

std::uint8_t sub_address_mask(std::string_view name, const py::handle& value)
{
    std::uint8_t mask = 0;
    for (const py::handle item : py::iter(value)) {
        const int sub_address = item.cast<int>();
        if (sub_address < 0 || sub_address >= sim::kClassicExpanderCount) {
            throw py::value_error(std::string(name) + ": sub-addresses run from 0 to 7");
        }
        mask = static_cast<std::uint8_t>(mask | (1U << sub_address));
    }
    return mask;
}

// A whole number the field can hold, or a ValueError that says which.
template <typename Number>
Number whole_number(std::string_view name, const py::handle& value)
{
    try {
        return value.cast<Number>();
    } catch (const py::cast_error&) {
        throw py::value_error(std::string(name) + " takes a whole number from 0 to " +
                              std::to_string(std::numeric_limits<Number>::max()) + ", not " +
                              py::repr(value).cast<std::string>());
    }
}

bool set_one(sim::Faults& faults, std::string_view name, const py::handle& value)
{
    for (const auto& [flag, field] : kFlags) {
        if (name == flag) {
            faults.*field = value.cast<bool>();
            return true;
        }
    }
    for (const auto& [set, field] : kExpanderSets) {
        if (name == set) {
            faults.*field = sub_address_mask(name, value);
            return true;
        }
    }
    if (name == kStretch) {
        faults.scl_stretch_ns = whole_number<std::uint64_t>(name, value);
        return true;
    }
    if (name == kHeldClocks) {
        faults.sda_held_for_clocks = whole_number<unsigned>(name, value);
        return true;
    }
    return false;
}

}  // namespace

sim::Faults faults_from(const py::dict& faults)
{
    sim::Faults result;
    for (const auto& [key, value] : faults) {
        const auto name = key.cast<std::string>();
        if (!set_one(result, name, value)) {
            throw py::value_error("no bench fault called '" + name + "'; the faults are " +
                                  py::str(", ").attr("join")(fault_names()).cast<std::string>());
        }
    }
    return result;
}

py::list fault_names()
{
    py::list names;
    for (const auto& entry : kFlags) names.append(std::string(entry.first));
    names.append(std::string(kStretch));
    names.append(std::string(kHeldClocks));
    for (const auto& entry : kExpanderSets) names.append(std::string(entry.first));
    return names;
}

}  // namespace lptbus::python
