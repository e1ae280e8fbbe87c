// Register access on the open port. Callers check port_is_open() first.
#pragma once

#include "platform/platform.h"
#include "port/port_state.h"
#include "port/registers.h"

namespace lptbus::port {

inline int read_data()
{
    return platform::port_read(port_base + kDataOffset);
}

inline void write_data(int value)
{
    platform::port_write(port_base + kDataOffset, value & kByteMask);
}

inline int read_status()
{
    return platform::port_read(port_base + kStatusOffset);
}

inline int read_control()
{
    return platform::port_read(port_base + kControlOffset);
}

inline void write_control(int value)
{
    platform::port_write(port_base + kControlOffset, value & kByteMask);
}

// One delay: port_delay dummy reads of the data register. A negative count
// is treated as none.
inline void delay()
{
    if (!port_is_open()) return;
    const int address = port_base + kDataOffset;
    for (int i = port_delay; i > 0; --i) {
        platform::port_read(address);
    }
}

}  // namespace lptbus::port
