// A port-driver DLL for the tool's --io dll:NAME, exporting Inp32 and Out32
// as inpout32-style drivers do. Behind them is the virtual bench, standing in
// for a parallel port with the adapter, an expander and the display.
#include <cstdint>

#include "sim/bench.h"

namespace {

constexpr int kByteMask = 0xFF;

lptbus::sim::Bench& bench()
{
    static lptbus::sim::Bench hardware;
    return hardware;
}

int io_address(short address)
{
    return static_cast<std::uint16_t>(address);
}

}  // namespace

extern "C" {

__declspec(dllexport) short __stdcall Inp32(short address)
{
    return static_cast<short>(bench().port_read(io_address(address)));
}

__declspec(dllexport) void __stdcall Out32(short address, short value)
{
    bench().port_write(io_address(address), value & kByteMask);
}

}  // extern "C"
