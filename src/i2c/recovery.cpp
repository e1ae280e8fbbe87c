#include "i2c/recovery.h"

#include <optional>

#include "i2c/clearing.h"
#include "i2c/lines.h"
#include "i2c/steps.h"
#include "port/probe.h"
#include "port/selection.h"

namespace lptbus::i2c {
namespace {

// Whether the adapter's loop-back follows a set and a clear on this port: the
// adapter is there even when its SDA reads low, which is what made init_iic
// turn it down.
bool adapter_answers(port::Port &bus, int base)
{
    const lptbus_port_report seen = port::report(bus, base);
    return seen.loopback_set != 0 && seen.loopback_clear != 0;
}

// The open port; while none is open, the first of the selector's ports whose
// adapter answers.
std::optional<int> port_to_recover(port::Port &bus, int selector)
{
    if (bus.is_open()) return bus.base;
    for (const int candidate : port::candidates(selector)) {
        if (adapter_answers(bus, candidate)) return candidate;
    }
    return std::nullopt;
}

// Expects nothing of the lines; leaves both released.
lptbus_i2c_recovery recover_on(Lines &lines)
{
    lptbus_i2c_recovery found{lines.port().base(), LPTBUS_BUS_FREE, 0, 0};
    // Both drivers off: a line that reads low now is held by someone else.
    lines.release_sda();
    if (steps::raise_scl(lines) == steps::kSclHeldLow) {
        found.state = LPTBUS_BUS_SCL_HELD;
        return found;
    }
    if (lines.sda_is_high()) return found;
    steps::clock_out(lines, found);
    return found;
}

int status_of(const lptbus_i2c_recovery &found)
{
    switch (found.state) {
    case LPTBUS_BUS_SDA_HELD: return LPTBUS_ERROR_SDA_HELD;
    case LPTBUS_BUS_SCL_HELD: return LPTBUS_ERROR_TIMEOUT;
    default: return LPTBUS_OK;
    }
}

}  // namespace

int recover(Master &master, int selector, lptbus_i2c_recovery *result)
{
    lptbus_i2c_recovery found{0, LPTBUS_BUS_FREE, 0, 0};
    int status = LPTBUS_ERROR_NO_DEVICE;
    if (const std::optional<int> base = port_to_recover(master.port, selector)) {
        {
            Lines lines(master, port::Registers(master.port, *base));
            found = recover_on(lines);
        }
        status = status_of(found);
        // A port whose status never shows SCL high may have lost its
        // adapter (unplugged since it was opened): the loop-back tells.
        if (found.state == LPTBUS_BUS_SCL_HELD && !adapter_answers(master.port, *base)) {
            found = {0, LPTBUS_BUS_FREE, 0, 0};
            status = LPTBUS_ERROR_NO_DEVICE;
        }
    }
    if (result != nullptr) *result = found;
    return status;
}

}  // namespace lptbus::i2c
