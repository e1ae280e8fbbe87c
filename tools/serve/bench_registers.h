// The three registers of one of the bench's ports, for a port served to
// other programs. The bench's clock counts simulated time, moved on only by
// the accesses it sees; a served bench is driven from outside the process,
// where the callers sleep and poll in real time and each access costs the
// whole chain's latency. So before every access the bench's clock catches up
// with the host's monotonic clock: the bench then runs at least as fast as
// real time, and at least the access time per access, as hardware does.
#pragma once

#include <cstdint>
#include <functional>

namespace lptbus::sim {
class Bench;
}

namespace lptbus::tool::serve {

// The host's monotonic clock in ns, from any origin.
using HostClock = std::function<std::uint64_t()>;

HostClock steady_host_clock();

class BenchRegisters {
public:
    // The port at `base` (0x378, 0x278 or 0x3BC); the bench's time now is
    // taken as the host's time now.
    BenchRegisters(sim::Bench& bench, int base, HostClock host_clock);

    int base() const { return base_; }
    // One access to the register at `offset` (spp::kDataOffset ...).
    int read(int offset);
    void write(int offset, int value);

private:
    void catch_up();

    sim::Bench& bench_;
    int base_;
    HostClock host_clock_;
    std::uint64_t host_origin_ns_;
    std::uint64_t bench_origin_ns_;
};

}  // namespace lptbus::tool::serve
