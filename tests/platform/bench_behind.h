// The virtual bench as the hardware behind the fake kernel: the registers
// that ppdev and `in`/`out` reach are the bench's ports.
#pragma once

#include "fake_kernel.h"
#include "sim/bench.h"

namespace lptbus::test {

// `shift` moves every address before it reaches the bench, e.g. to put a
// card at 0xD010 in front of the bench's port at 0x378.
inline void put_bench_behind(FakeKernel& kernel, sim::Bench& bench, int shift = 0)
{
    kernel.read_port = [&bench, shift](int address) { return bench.port_read(address + shift); };
    kernel.write_port = [&bench, shift](int address, int value) { bench.port_write(address + shift, value); };
}

// The bench's clock runs on port accesses and on sleeps: give it the
// library's sleeps (and its console text) in place of the built-in ones that
// an open installs next to the port services.
inline void let_bench_hear_sleeps(sim::Bench& bench)
{
    static sim::Bench* listener = nullptr;
    listener = &bench;
    lptbus_platform services{};
    lptbus_get_platform(&services);
    services.sleep_ms = [](void*, int milliseconds) { listener->sleep_ms(milliseconds); };
    services.console_write = [](void*, const char* text) { listener->console_write(text); };
    lptbus_set_platform(&services);
}

}  // namespace lptbus::test
