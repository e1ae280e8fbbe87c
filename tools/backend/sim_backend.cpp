#include "backend/sim_backend.h"

#include <iostream>
#include <stdexcept>

#include "base/errors.h"
#include "options/bench_words.h"
#include "sim/options/bench_options.h"

namespace lptbus::tool {

namespace {

// The bench the options describe, read as every bench's options are read.
sim::BenchConfig config_from(const GlobalOptions& options)
{
    sim::BenchOptions bench = sim::parse_bench_options(bench_words(options));
    if (!bench.error.empty()) throw setup_error("cannot build the bench: " + bench.error);
    // -v prints every transaction of a command, however many there are.
    bench.config.bus_capture_all = options.verbose;
    return bench.config;
}

class SimBackend : public Backend {
public:
    explicit SimBackend(const sim::BenchConfig& config) : bench_(config)
    {
        services_ = bench_.platform();
        services_.context = this;
        services_.port_read = [](void* self, int address) { return bench_of(self).port_read(address); };
        services_.port_write = [](void* self, int address, int value) { bench_of(self).port_write(address, value); };
        services_.sleep_ms = [](void* self, int milliseconds) { bench_of(self).sleep_ms(milliseconds); };
        services_.console_write = [](void* self, const char* text) {
            bench_of(self).console_write(text);
            static_cast<SimBackend*>(self)->console().write(text);
        };
        // The tool starts on a bench that has been switched on for a while,
        // as real hardware is: the display has finished its power-on reset.
        bench_.advance_ns(sim::Hd44780::kPowerOnNs);
        plug_in();
    }
    ~SimBackend() override
    {
        lptbus_set_platform(nullptr);
        lptbus_set_clock(nullptr, nullptr);
    }
    SimBackend(const SimBackend&) = delete;
    SimBackend& operator=(const SimBackend&) = delete;

    std::string_view name() const override { return "virtual bench"; }
    void plug_in() override
    {
        lptbus_set_platform(&services_);
        lptbus_set_clock(sim::Bench::clock_ns, &bench_);
    }
    sim::Bench* bench() override { return &bench_; }

private:
    static sim::Bench& bench_of(void* self) { return static_cast<SimBackend*>(self)->bench_; }

    sim::Bench bench_;
    lptbus_platform services_{};
};

}  // namespace

std::unique_ptr<Backend> open_sim_backend(const GlobalOptions& options)
{
    try {
        return std::make_unique<SimBackend>(config_from(options));
    } catch (const std::invalid_argument& e) {
        // Devices that cannot share the bench: two at one address, a setting a model does not take.
        throw setup_error(std::string("cannot build the bench: ") + e.what());
    }
}

}  // namespace lptbus::tool
