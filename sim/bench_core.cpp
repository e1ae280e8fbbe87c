// The bench's clock, ports, adapter and bus nets, and the wiring between the
// devices. Hot path: one port access is an add, a compare and a register
// decode; devices hear of the nets only when a resolved level changes.
#include "sim/bench_core.h"

#include <algorithm>

#include "sim/wiring.h"

namespace lptbus::sim::detail {
namespace {

constexpr int kLpt1 = 0x378;
constexpr int kLpt2 = 0x278;
constexpr int kLpt3 = 0x3BC;
constexpr int kFirstPinSignal = static_cast<int>(Signal::E);
constexpr int kPinCount = 8;

std::uint32_t bit(Signal s)
{
    return 1u << static_cast<unsigned>(s);
}

Signal pin_signal(int pin)
{
    return static_cast<Signal>(kFirstPinSignal + pin);
}

int trampoline_read(void* context, int address)
{
    return static_cast<BenchCore*>(context)->port_read(address);
}

void trampoline_write(void* context, int address, int value)
{
    static_cast<BenchCore*>(context)->port_write(address, value);
}

void trampoline_sleep(void* context, int milliseconds)
{
    static_cast<BenchCore*>(context)->sleep_ms(milliseconds);
}

void trampoline_console(void* context, const char* text)
{
    static_cast<BenchCore*>(context)->console_write(text);
}

}  // namespace

BenchCore::BenchCore(const BenchConfig& config)
    : config_(config), access_ns_(config.access_ns), yield_ns_(config.yield_ns),
      monitoring_(config.bus_monitor)
{
    platform_ = lptbus_platform{this, trampoline_read, trampoline_write, trampoline_sleep,
                                trampoline_console};
    const std::pair<int, PortFitting> fittings[] = {
        {kLpt1, config.port_378}, {kLpt2, config.port_278}, {kLpt3, config.port_3bc}};
    for (const auto& [base, fitting] : fittings) {
        if (fitting == PortFitting::Absent) continue;
        Port& port = ports_[static_cast<std::size_t>(port_count_)];
        port.base = base;
        port.index = port_count_;
        port.fitting = fitting;
        ++port_count_;
    }
    for (int k = 0; k < kExpanderCount; ++k) {
        Pcf8574& x = expanders_[static_cast<std::size_t>(k)];
        x.core_ = this;
        x.sub_ = k;
    }
    display_.power_on(config.geometry, config.display, false);
    busy_end_ = Hd44780::kPowerOnNs;
    set_faults(config.faults);
}

// ---- Ports and adapter ----------------------------------------------------

Port* BenchCore::find_port(int address)
{
    for (int i = 0; i < port_count_; ++i) {
        Port& port = ports_[static_cast<std::size_t>(i)];
        if (static_cast<unsigned>(address - port.base) < kRegisterCount) return &port;
    }
    return nullptr;
}

const Port* BenchCore::find_port(int address) const
{
    return const_cast<BenchCore*>(this)->find_port(address);
}

bool BenchCore::adapter_fitted(const Port& port) const
{
    return port.fitting == PortFitting::Adapter && !faults_.adapter_absent;
}

std::uint8_t BenchCore::status(const Port& port) const
{
    if (faults_.status_reads_ff) return kStatusAllOnes;
    if (!adapter_fitted(port)) return kStatusNothingPlugged;
    std::uint8_t value = kStatusReserved;
    if (!scl_) value |= kStatusSclLow;
    if ((port.control & kControlLoopbackOut) != 0 && !faults_.loopback_broken) value |= kStatusLoopback;
    if (interrupt_line_) value |= kStatusInterrupt;
    if (!sda_) value |= kStatusSdaLow;
    return value;
}

int BenchCore::port_read(int address)
{
    advance(access_ns_);
    ++accesses_;
    return peek(address);
}

int BenchCore::peek(int address) const
{
    const Port* port = find_port(address);
    if (port == nullptr) return kNoPort;
    switch (address - port->base) {
    case kDataOffset: return (port->control & kControlDataInput) != 0 ? config_.data_input : port->data;
    case kStatusOffset: return status(*port);
    default: return port->control;
    }
}

void BenchCore::port_write(int address, int value)
{
    advance(access_ns_);
    ++accesses_;
    Port* port = find_port(address);
    if (port == nullptr) return;
    const auto byte = static_cast<std::uint8_t>(value);
    switch (address - port->base) {
    case kDataOffset: port->data = byte; break;
    case kStatusOffset: return;  // read only
    default: port->control = byte; break;
    }
    drive_adapter(*port);
}

// The adapter's open-collector stages follow the data lines; while the port
// has turned them to inputs the stages see their pull-downs: released.
void BenchCore::drive_adapter(Port& port)
{
    const std::uint8_t drive =
        adapter_fitted(port) && (port.control & kControlDataInput) == 0 ? port.data : std::uint8_t{0};
    const bool scl_low = (drive & kDataSclDriver) != 0;
    const bool sda_low = (drive & kDataSdaDriver) != 0;
    if (scl_low == port.scl_low && sda_low == port.sda_low) return;
    port.scl_low = scl_low;
    port.sda_low = sda_low;
    const std::uint32_t driver = kDriverAdapter0 << port.index;
    set_driver(scl_pulls_, driver, scl_low);
    set_driver(sda_pulls_, driver, sda_low);
    emit(Signal::AdapterScl, (scl_pulls_ & kDriverAdapters) != 0);
    emit(Signal::AdapterSda, (sda_pulls_ & kDriverAdapters) != 0);
    settle();
}

// ---- Bus nets ---------------------------------------------------------------

// Wired-AND: a net is high while nobody pulls it low. Devices may answer an
// edge by changing their drivers; keep resolving until nothing moves.
void BenchCore::settle()
{
    for (;;) {
        const bool scl = scl_pulls_ == 0;
        if (scl != scl_) {
            scl_ = scl;
            emit(Signal::Scl, scl);
            scl_changed(scl);
            continue;
        }
        const bool sda = sda_pulls_ == 0;
        if (sda != sda_) {
            sda_ = sda;
            emit(Signal::Sda, sda);
            sda_changed(sda);
            continue;
        }
        return;
    }
}

void BenchCore::update_expander_sda(Pcf8574& x)
{
    set_driver(sda_pulls_, kDriverExpander0 << x.sub_, x.sda_low_);
}

void BenchCore::scl_changed(bool level)
{
    if (monitoring_) monitor_.on_scl(level, sda_, now_);
    for (int i = 0; i < active_count_; ++i) {
        Pcf8574& x = *active_[static_cast<std::size_t>(i)];
        if (level) {
            x.on_scl_rise(sda_);
        } else {
            x.on_scl_fall();
        }
        update_expander_sda(x);
    }
    if (level) return;
    if (faults_.scl_stretch_ns != 0) {
        set_driver(scl_pulls_, kDriverStretcher, true);
        stretch_release_ = now_ + faults_.scl_stretch_ns;
        reschedule();
    }
    if (stuck_clocks_left_ != 0 && --stuck_clocks_left_ == 0) {
        set_driver(sda_pulls_, kDriverStuckSlave, false);
    }
}

void BenchCore::sda_changed(bool level)
{
    if (!scl_) return;  // data changing under a low clock: no condition
    if (monitoring_) monitor_.on_sda(level, scl_, now_);
    for (int i = 0; i < active_count_; ++i) {
        Pcf8574& x = *active_[static_cast<std::size_t>(i)];
        if (level) {
            x.on_stop();
        } else {
            x.on_start();
        }
        update_expander_sda(x);
    }
}

// ---- Expander pins and the display ------------------------------------------

void BenchCore::latch(Pcf8574& x, std::uint8_t byte)
{
    x.latch_ = byte;
    ++x.bytes_written_;
    const std::uint8_t display_pull = x.sub_ == kDisplaySubAddress ? display_drive_ : std::uint8_t{0};
    x.snapshot_ = static_cast<std::uint8_t>(x.latch_ & ~(x.outside_ | display_pull));
    update_pins(x);
}

std::uint8_t BenchCore::sample(Pcf8574& x)
{
    ++x.bytes_read_;
    x.snapshot_ = x.pins_;
    x.interrupt_ = false;
    update_interrupt_line();
    return x.pins_;
}

void BenchCore::outside_changed(Pcf8574& x)
{
    update_pins(x);
}

// A pin is high while its latch bit is 1 and nothing pulls it low. The display
// answers pin changes on the expander at sub-address 0 by driving DB4-DB7,
// which changes the pins again: loop until they hold still.
void BenchCore::update_pins(Pcf8574& x)
{
    const bool wired_to_display = x.sub_ == kDisplaySubAddress && display_.present();
    for (;;) {
        const std::uint8_t pull = static_cast<std::uint8_t>(x.outside_ | (wired_to_display ? display_drive_ : 0));
        const auto pins = static_cast<std::uint8_t>(x.latch_ & ~pull);
        if (pins == x.pins_) break;
        const std::uint8_t before = x.pins_;
        x.pins_ = pins;
        if (x.sub_ != kDisplaySubAddress) continue;
        for (int k = 0; k < kPinCount; ++k) {
            if ((((before ^ pins) >> k) & 1) != 0) emit(pin_signal(k), ((pins >> k) & 1) != 0);
        }
        if (!wired_to_display) continue;
        const std::uint64_t busy_until = display_.busy_until_ns();
        display_drive_ = display_.on_pins(before, pins, now_);
        if (display_.busy_until_ns() != busy_until) display_timing_changed();
    }
    x.interrupt_ = x.present_ && x.pins_ != x.snapshot_;
    update_interrupt_line();
}

void BenchCore::display_timing_changed()
{
    const bool busy = level(Signal::Busy);
    emit(Signal::Busy, busy);
    busy_end_ = busy && !display_.busy_forever() ? display_.busy_until_ns() : kNever;
    reschedule();
}

void BenchCore::update_interrupt_line()
{
    bool line = true;
    for (int i = 0; i < active_count_; ++i) line = line && !active_[static_cast<std::size_t>(i)]->interrupt_;
    if (line == interrupt_line_) return;
    interrupt_line_ = line;
    emit(Signal::Interrupt, line);
}

// ---- Time -------------------------------------------------------------------

void BenchCore::run_events_until(std::uint64_t target)
{
    while (next_event_ <= target) {
        now_ = next_event_;
        if (stretch_release_ <= busy_end_) {
            stretch_release_ = kNever;
            set_driver(scl_pulls_, kDriverStretcher, false);
            reschedule();
            settle();
        } else {
            busy_end_ = kNever;
            reschedule();
            emit(Signal::Busy, level(Signal::Busy));
        }
    }
}

void BenchCore::sleep_ms(int milliseconds)
{
    ++sleeps_;
    advance(milliseconds > 0 ? static_cast<std::uint64_t>(milliseconds) * kNsPerMs : yield_ns_);
}

void BenchCore::console_write(const char* text)
{
    if (text != nullptr) console_ += text;
}

// ---- Faults -----------------------------------------------------------------

void BenchCore::refresh_present()
{
    active_count_ = 0;
    for (int k = 0; k < kExpanderCount; ++k) {
        Pcf8574& x = expanders_[static_cast<std::size_t>(k)];
        const std::uint8_t mask = static_cast<std::uint8_t>(1u << k);
        const bool present = (config_.expanders & mask) != 0 && (faults_.absent_expanders & mask) == 0;
        if (!present && x.present_) {
            x.state_ = Pcf8574::State::Idle;
            x.sda_low_ = false;
            x.interrupt_ = false;
            update_expander_sda(x);
        }
        x.present_ = present;
        x.nack_data_ = (faults_.nack_data_expanders & mask) != 0;
        if (present) active_[static_cast<std::size_t>(active_count_++)] = &x;
    }
}

void BenchCore::set_faults(const Faults& faults)
{
    const bool new_hold = faults.sda_held_for_clocks != faults_.sda_held_for_clocks;
    faults_ = faults;
    refresh_present();
    set_driver(scl_pulls_, kDriverStuckFault, faults_.scl_stuck_low);
    set_driver(sda_pulls_, kDriverStuckFault, faults_.sda_stuck_low);
    if (faults_.scl_stretch_ns == 0 && stretch_release_ != kNever) {
        stretch_release_ = kNever;
        set_driver(scl_pulls_, kDriverStretcher, false);
    }
    if (new_hold) hold_sda_low(faults_.sda_held_for_clocks);
    display_.busy_forever_ = faults_.display_busy_forever;
    for (int i = 0; i < port_count_; ++i) drive_adapter(ports_[static_cast<std::size_t>(i)]);
    display_timing_changed();
    update_interrupt_line();
    settle();
}

void BenchCore::hold_sda_low(unsigned clocks)
{
    stuck_clocks_left_ = clocks;
    set_driver(sda_pulls_, kDriverStuckSlave, clocks != 0);
    settle();
}

// ---- Listeners --------------------------------------------------------------

bool BenchCore::level(Signal signal) const
{
    switch (signal) {
    case Signal::Scl: return scl_;
    case Signal::Sda: return sda_;
    case Signal::AdapterScl: return (scl_pulls_ & kDriverAdapters) != 0;
    case Signal::AdapterSda: return (sda_pulls_ & kDriverAdapters) != 0;
    case Signal::Interrupt: return interrupt_line_;
    case Signal::Busy: return display_.present() && display_.busy(now_);
    case Signal::Count: return false;
    default: break;
    }
    const int pin = static_cast<int>(signal) - kFirstPinSignal;
    return expanders_[kDisplaySubAddress].pin(pin);
}

void BenchCore::add_listener(SignalListener* listener)
{
    if (listener == nullptr) return;
    if (listeners_.empty()) {
        emitted_ = 0;
        for (int s = 0; s < static_cast<int>(Signal::Count); ++s) {
            if (level(static_cast<Signal>(s))) emitted_ |= bit(static_cast<Signal>(s));
        }
    }
    listeners_.push_back(listener);
}

void BenchCore::remove_listener(SignalListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void BenchCore::emit_changed(Signal signal, bool level)
{
    const std::uint32_t mask = bit(signal);
    if (((emitted_ & mask) != 0) == level) return;
    emitted_ ^= mask;
    for (SignalListener* listener : listeners_) listener->on_signal(now_, signal, level);
}

}  // namespace lptbus::sim::detail
