/*
 * Keeps the buses a host opened in one process-wide table from handle to shared Instance, with a
 * mutex held only for each add, lookup or removal; handles come from a counter that starts at the
 * default bus's handle and is incremented for each add.
 */
#include "bus/handles.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace lptbus::bus {
namespace {

struct Table {
    std::mutex lock;  // held only to look a bus up, never while one works
    std::unordered_map<lptbus_bus, std::shared_ptr<Instance>> open;
    lptbus_bus last = LPTBUS_DEFAULT_BUS;
};

Table &table()
{
    static Table buses;
    return buses;
}

}  // namespace

lptbus_bus add(std::shared_ptr<Instance> instance)
{
    Table &buses = table();
    const std::lock_guard guard(buses.lock);
    // The first add gets the default bus's handle plus one.
    const lptbus_bus handle = ++buses.last;
    buses.open.emplace(handle, std::move(instance));
    return handle;
}

std::shared_ptr<Instance> find(lptbus_bus handle)
{
    Table &buses = table();
    const std::lock_guard guard(buses.lock);
    const auto found = buses.open.find(handle);
    // A copy of the shared pointer is returned, so the bus lives on while the caller uses it, even
    // if take removes it meanwhile.
    return found == buses.open.end() ? nullptr : found->second;
}

std::shared_ptr<Instance> take(lptbus_bus handle)
{
    Table &buses = table();
    const std::lock_guard guard(buses.lock);
    const auto found = buses.open.find(handle);
    if (found == buses.open.end()) return nullptr;
    // The entry is moved out and erased under the same lock, so a find racing with this take gets
    // either the bus or nothing.
    std::shared_ptr<Instance> taken = std::move(found->second);
    buses.open.erase(found);
    return taken;
}

}  // namespace lptbus::bus
