#include "bus/write_cycles.h"

#include <cstddef>

namespace lptbus::tool {

bool WriteCycles::may_be_busy(int address) const
{
    return address >= 0 && address <= kHighestAddress && written_.test(static_cast<std::size_t>(address));
}

void WriteCycles::note(const std::vector<BusMessage>& messages, const lptbus_i2c_result& result)
{
    // A failed transaction stopped at result.message; those before it went out whole.
    const std::size_t sent = result.status == LPTBUS_OK ? messages.size() : static_cast<std::size_t>(result.message);
    for (std::size_t i = 0; i < sent && i < messages.size(); ++i) {
        const BusMessage& m = messages[i];
        if (m.address < 0 || m.address > kHighestAddress) continue;
        written_.set(static_cast<std::size_t>(m.address), !m.read && !m.bytes.empty());
    }
}

}  // namespace lptbus::tool
