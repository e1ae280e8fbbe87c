// The public face of the bench: everything forwards to the core.
#include "sim/bench.h"

#include <cstdio>
#include <stdexcept>

#include "sim/core/bench_core.h"
#include "sim/display/picture.h"

namespace lptbus::sim {

// The core fits the ports and devices and applies the configured faults; per the header, a config
// it cannot build throws std::invalid_argument.
Bench::Bench(const BenchConfig& config) : core_(new detail::BenchCore(config)) {}

void Bench::CoreDeleter::operator()(detail::BenchCore* core) const { delete core; }

void Bench::install()
{
    // Uninstalling first means calling install() twice never stacks this bench on itself; it just
    // moves it to the top.
    uninstall();
    // The services in use now are saved before being replaced, so uninstall() can put them back.
    lptbus_get_platform(&found_);
    lptbus_get_clock(&found_clock_, &found_clock_context_);
    below_ = top();
    top() = this;
    stacked_ = true;
    lptbus_set_platform(&platform());
    lptbus_set_clock(clock_ns, this);
}

// If this bench is on top, it restores what it saved and pops itself. Otherwise it unlinks itself
// from the chain. The bench just above inherits its saved services, so that one later restores
// what was there before this bench.
void Bench::uninstall()
{
    // Benches never installed, or already removed, do nothing here, so the destructor can always
    // call this.
    if (!stacked_) return;
    if (top() == this) {
        lptbus_set_platform(&found_);
        lptbus_set_clock(found_clock_, found_clock_context_);
        top() = below_;
    } else {
        for (Bench* above = top(); above != nullptr; above = above->below_) {
            if (above->below_ != this) continue;
            above->below_ = below_;
            above->found_ = found_;
            above->found_clock_ = found_clock_;
            above->found_clock_context_ = found_clock_context_;
            break;
        }
    }
    stacked_ = false;
    below_ = nullptr;
}

const lptbus_platform& Bench::platform() const { return core_->platform_; }
// A static trampoline for lptbus_set_clock: the context must be the Bench passed with it.
unsigned long long Bench::clock_ns(void* bench) { return static_cast<Bench*>(bench)->now_ns(); }
const BenchConfig& Bench::config() const { return core_->config_; }

std::uint64_t Bench::now_ns() const { return core_->board_.now(); }
std::uint64_t Bench::accesses() const { return core_->accesses_; }
std::uint64_t Bench::missed_clock_stretches() const { return core_->missed_stretches_; }
std::uint64_t Bench::sleeps() const { return core_->sleeps_; }
void Bench::set_access_ns(std::uint64_t ns) { core_->access_ns_ = ns; }
void Bench::set_yield_ns(std::uint64_t ns) { core_->yield_ns_ = ns; }
void Bench::advance_ns(std::uint64_t ns) { core_->advance(ns); }

int Bench::port_read(int address) { return core_->port_read(address); }
void Bench::port_write(int address, int value) { core_->port_write(address, value); }
void Bench::sleep_ms(int milliseconds) { core_->sleep_ms(milliseconds); }
void Bench::console_write(const char* text) { core_->console_write(text); }
int Bench::peek(int address) const { return core_->peek(address); }

const std::string& Bench::console() const { return core_->console_; }

std::string Bench::take_console()
{
    // Swapping leaves the core's console empty and returns everything written so far in one move.
    std::string text;
    text.swap(core_->console_);
    return text;
}

void Bench::add_listener(SignalListener* listener) { core_->add_listener(listener); }
void Bench::remove_listener(SignalListener* listener) { core_->remove_listener(listener); }
bool Bench::level(Signal signal) const { return core_->level(signal); }

bool Bench::scl() const { return core_->board_.scl().level(); }
bool Bench::sda() const { return core_->board_.sda().level(); }
BusMonitor& Bench::bus() { return core_->monitor_; }
const BusMonitor& Bench::bus() const { return core_->monitor_; }

namespace {

// Maps sub-address 0 to kClassicExpanderCount-1 onto a 7-bit address; e.g. 3 gives
// kClassicExpanderBase + 3. Anything outside that range throws std::out_of_range.
std::uint8_t classic_address(int sub_address)
{
    if (sub_address < 0 || sub_address >= kClassicExpanderCount) {
        throw std::out_of_range("no classic expander at sub-address " + std::to_string(sub_address));
    }
    return static_cast<std::uint8_t>(kClassicExpanderBase + sub_address);
}

}  // namespace

Pcf8574& Bench::expander(int sub_address) { return expander_at(classic_address(sub_address)); }
const Pcf8574& Bench::expander(int sub_address) const { return expander_at(classic_address(sub_address)); }

Device* Bench::device_at(std::uint8_t address) const { return core_->device_at(address); }

std::string Bench::no_device_text(std::uint8_t address)
{
    // The longest result, "no such device at 0xFF", fits easily in 48 bytes; e.g. 0x20 gives "no
    // such device at 0x20".
    char text[48];
    std::snprintf(text, sizeof text, "no such device at 0x%02X", address);
    return text;
}

const Hd44780& Bench::display() const { return *core_->display_; }

bool Bench::backlight() const { return core_->display_->backlight(); }

std::string Bench::picture() const { return draw_picture(*core_->display_, backlight()); }

const Faults& Bench::faults() const { return core_->config_.faults; }
void Bench::set_faults(const Faults& faults)
{
    // Stored in the config first so faults() reports them, then applied to the running core.
    core_->config_.faults = faults;
    core_->set_faults(faults);
}
void Bench::hold_sda_low(unsigned clocks) { core_->hold_sda_low(clocks); }

}  // namespace lptbus::sim
