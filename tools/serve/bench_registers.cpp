/*
 * Ties the bench's simulated clock to the host's. The constructor takes both origins together, and
 * every read or write first moves the bench forward by any host time it lags behind, then reaches
 * the register at base plus offset.
 */
#include "serve/bench_registers.h"

#include <chrono>
#include <utility>

#include "sim/bench.h"

namespace lptbus::tool::serve {

HostClock steady_host_clock()
{
    return [] {
        const auto since_origin = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_origin).count());
    };
}

BenchRegisters::BenchRegisters(sim::Bench& bench, int base, HostClock host_clock)
    : bench_(bench),
      base_(base),
      host_clock_(std::move(host_clock)),
      host_origin_ns_(host_clock_()),
      bench_origin_ns_(bench.now_ns())
{
}

void BenchRegisters::catch_up()
{
    const std::uint64_t real_ns = bench_origin_ns_ + (host_clock_() - host_origin_ns_);
    const std::uint64_t bench_ns = bench_.now_ns();
    // Example: host origin 1000, bench origin 50 and host now 1600 give real_ns 650. A bench at
    // 600 advances 50, while one at 700 stays put: the bench never moves back.
    if (real_ns > bench_ns) bench_.advance_ns(real_ns - bench_ns);
}

int BenchRegisters::read(int offset)
{
    catch_up();
    return bench_.port_read(base_ + offset);
}

void BenchRegisters::write(int offset, int value)
{
    catch_up();
    bench_.port_write(base_ + offset, value);
}

}  // namespace lptbus::tool::serve
