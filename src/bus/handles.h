// The buses a host opened, by handle. A handle is never given out twice in a
// process, so one that names a closed bus names nothing: a call on it gets
// an error, never a bus that has gone.
#pragma once

#include <memory>

#include "bus/instance.h"
#include "lptbus.h"

namespace lptbus::bus {

// Keeps the bus; its new handle.
lptbus_bus add(std::shared_ptr<Instance> instance);

// The bus a handle names; nothing for the default bus's handle, a closed
// bus's or one never given out.
std::shared_ptr<Instance> find(lptbus_bus handle);

// The same, and the handle names nothing from now on.
std::shared_ptr<Instance> take(lptbus_bus handle);

}  // namespace lptbus::bus
