// A call's hold on the bus it works on: the bus, locked, for as long as the
// call runs. Nothing when the handle names no open bus, also when another
// thread closed it while this call waited for the lock.
#pragma once

#include <memory>
#include <mutex>

#include "bus/handles.h"
#include "bus/instance.h"

namespace lptbus::bus {

class Held {
public:
    explicit Held(lptbus_bus handle)
        : owner_(handle == LPTBUS_DEFAULT_BUS ? nullptr : find(handle)),
          instance_(handle == LPTBUS_DEFAULT_BUS ? &default_bus : owner_.get())
    {
        if (instance_ == nullptr) return;
        lock_ = std::unique_lock(instance_->lock);
        if (instance_->closed) instance_ = nullptr;
    }

    explicit operator bool() const { return instance_ != nullptr; }
    Instance &operator*() const { return *instance_; }
    Instance *operator->() const { return instance_; }

private:
    std::shared_ptr<Instance> owner_;  // keeps a bus of the host's alive while it is held
    Instance *instance_;
    std::unique_lock<BusLock> lock_;
};

}  // namespace lptbus::bus
