// The bench's clock, ports, adapter and bus nets, and how the devices on
// them hear of the nets. Fitting the devices: bench_fitting.cpp.
// Hot path: one port access is an add, a compare and a register decode;
// devices hear of the nets only when a resolved level changes, and a bus
// device that is asleep is not called on clock edges at all.
#include "sim/core/bench_core.h"

#include <bit>

namespace lptbus::sim::detail {
namespace {

constexpr int kLpt1 = 0x378;
constexpr int kLpt2 = 0x278;
constexpr int kLpt3 = 0x3BC;
constexpr int kFirstLineSignal = static_cast<int>(Signal::E);
constexpr int kAddressBits = 7;
constexpr std::uint32_t kAdapterSignals = signal_bit(Signal::AdapterScl) | signal_bit(Signal::AdapterSda);
constexpr std::uint32_t kNetSignals = signal_bit(Signal::Scl) | signal_bit(Signal::Sda);
constexpr unsigned kAdapterDrivers = kDataSclDriver | kDataSdaDriver;

// The adapter step (signals.h) of each move of the drivers, by the drivers
// before (times 4) and after.
constexpr std::array<std::uint8_t, 16> kStepCodes = [] {
    std::array<std::uint8_t, 16> codes{};
    for (unsigned before = 0; before < 4; ++before) {
        for (unsigned after = 0; after < 4; ++after) {
            const unsigned moved = before ^ after;
            codes[(before << 2) | after] = adapter_step((moved & kDataSclDriver) != 0, (after & kDataSclDriver) != 0,
                                                        (moved & kDataSdaDriver) != 0, (after & kDataSdaDriver) != 0);
        }
    }
    return codes;
}();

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
        Port& port = ports_[static_cast<std::size_t>(port_count_++)];
        port.base = base;
        port.fitting = fitting;
    }
    monitor_.keep_recent(config.bus_recent_transactions);
    monitor_.capture_all(config.bus_capture_all);
    fit_devices();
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
    if (!board_.scl().level()) value |= kStatusSclLow;
    if ((port.control & kControlLoopbackOut) != 0 && !faults_.loopback_broken) value |= kStatusLoopback;
    if (board_.interrupt().level()) value |= kStatusInterrupt;
    if (!board_.sda().level()) value |= kStatusSdaLow;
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

bool BenchCore::adapters_pull_scl() const
{
    for (int i = 0; i < port_count_; ++i) {
        if ((ports_[static_cast<std::size_t>(i)].drivers & kDataSclDriver) != 0) return true;
    }
    return false;
}

bool BenchCore::adapters_pull_sda() const
{
    for (int i = 0; i < port_count_; ++i) {
        if ((ports_[static_cast<std::size_t>(i)].drivers & kDataSdaDriver) != 0) return true;
    }
    return false;
}

// The adapter's open-collector stages follow the data lines; while the port
// has turned them to inputs the stages see their pull-downs: released.
void BenchCore::drive_adapter(Port& port)
{
    const unsigned drive =
        adapter_fitted(port) && (port.control & kControlDataInput) == 0 ? port.data & kAdapterDrivers : 0U;
    if (drive == port.drivers) return;
    if ((port.drivers & kDataSclDriver) == 0 && !board_.scl_.level()) {
        return move_drivers_through_held_clock(port, drive);
    }
    move_drivers(port, drive);
}

// The old and the new drivers are at hand here: a traced bench takes its
// adapter step from them.
inline void BenchCore::move_drivers(Port& port, unsigned drive)
{
    const unsigned before = port.drivers;
    const unsigned moved = before ^ drive;
    port.drivers = static_cast<std::uint8_t>(drive);
    if ((moved & kDataSclDriver) != 0) board_.scl_.pull((drive & kDataSclDriver) != 0);
    if ((moved & kDataSdaDriver) != 0) board_.sda_.pull((drive & kDataSdaDriver) != 0);
    if (tracing_ == Tracing::None) return settle();
    if (tracing_ == Tracing::Logged) return settle_logged();
    if (tracing_ == Tracing::Steps) return settle_stepped(kStepCodes[(before << 2) | drive]);
    settle_told(moved);
}

// The adapter had released SCL and moves a line again while the net is
// still low. A stuck line is a fault of its own, and another adapter's
// driver is a master's, not a slave's stretch.
void BenchCore::move_drivers_through_held_clock(Port& port, unsigned drive)
{
    if (adapter_fitted(port) && !stuck_scl_.pulling_low() && !adapters_pull_scl()) {
        ++missed_stretches_;
        board_.tell_missed_stretch();
    }
    move_drivers(port, drive);
}

// ---- Bus nets ---------------------------------------------------------------

// Drivers change first; then the nets take up their levels, SCL before SDA.
// Devices may answer an edge by driving the nets: resolve until nothing moves.
template <BenchCore::Emit kEmit>
inline void BenchCore::settle_nets()
{
    for (;;) {
        if (board_.scl_.resolve()) {
            scl_changed<kEmit>(board_.scl_.level());
        } else if (board_.sda_.resolve()) {
            sda_changed<kEmit>(board_.sda_.level());
        } else {
            return;
        }
    }
}

// Told in a fixed order: the listeners, the bus monitor, the devices that
// watch every edge, then each awake device in bus order.
template <BenchCore::Emit kEmit>
inline void BenchCore::scl_changed(bool level)
{
    if constexpr (kEmit == Emit::Told) board_.emit_net(Signal::Scl, level);
    if constexpr (kEmit == Emit::Logged) board_.log(change_code(Signal::Scl, level));
    const bool sda = board_.sda_.level();
    if (monitoring_) monitor_.on_scl(level, sda, board_.now_);
    for (std::uint64_t m = watching_; m != 0; m &= m - 1) {
        bus_[static_cast<std::size_t>(std::countr_zero(m))]->on_edge(Signal::Scl, level);
    }
    // One loop per edge, so that each call site has one target to predict.
    if (level) {
        for (std::uint64_t m = awake_; m != 0; m &= m - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(m));
            BusDevice& device = *bus_[i];
            device.on_scl_rise(sda);
            if (!device.awake()) awake_ &= ~device_bit(i);
        }
        if (addressing_ != 0) take_address_bit(sda);
    } else {
        for (std::uint64_t m = awake_; m != 0; m &= m - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(m));
            BusDevice& device = *bus_[i];
            device.on_scl_fall();
            if (!device.awake()) awake_ &= ~device_bit(i);
        }
    }
}

// SDA moving while SCL is high is a condition, and every present device
// hears it; while SCL is low it is data, for the edge watchers alone.
template <BenchCore::Emit kEmit>
inline void BenchCore::sda_changed(bool level)
{
    if constexpr (kEmit == Emit::Told) board_.emit_net(Signal::Sda, level);
    if constexpr (kEmit == Emit::Logged) board_.log(change_code(Signal::Sda, level));
    for (std::uint64_t m = watching_; m != 0; m &= m - 1) {
        bus_[static_cast<std::size_t>(std::countr_zero(m))]->on_edge(Signal::Sda, level);
    }
    if (!board_.scl_.level()) return;
    if (monitoring_) monitor_.on_sda(level, true, board_.now_);
    std::uint64_t awake = 0;
    std::uint64_t addressing = 0;
    if (level) {
        for (std::uint64_t m = present_; m != 0; m &= m - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(m));
            bus_[i]->on_stop();
            if (bus_[i]->awake()) awake |= device_bit(i);
            if (bus_[i]->awaits_address()) addressing |= device_bit(i);
        }
    } else {
        for (std::uint64_t m = present_; m != 0; m &= m - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(m));
            bus_[i]->on_start();
            if (bus_[i]->awake()) awake |= device_bit(i);
            if (bus_[i]->awaits_address()) addressing |= device_bit(i);
        }
    }
    awake_ = awake;
    addressing_ = addressing;
    address_ = 0;
    address_bits_ = 0;
}

// The usual traced bench: one listener that logs, and one port, whose
// drivers are the adapter signals. Their step goes in one entry with the
// net that resolves first, or alone if neither moves.
void BenchCore::settle_stepped(std::uint8_t step)
{
    if (board_.scl_.resolve()) {
        const bool level = board_.scl_.level();
        board_.log(static_cast<std::uint8_t>(step | change_code(Signal::Scl, level)));
        scl_changed<Emit::Silent>(level);
    } else if (board_.sda_.resolve()) {
        const bool level = board_.sda_.level();
        board_.log(static_cast<std::uint8_t>(step | change_code(Signal::Sda, level)));
        sda_changed<Emit::Silent>(level);
    } else {
        return board_.log(static_cast<std::uint8_t>(step | kStepNoNet));
    }
    settle_nets<Emit::Logged>();
}

void BenchCore::settle_logged()
{
    settle_nets<Emit::Logged>();
}

void BenchCore::settle_told(unsigned moved)
{
    emit_adapter_drivers(moved);
    settle();
}

void BenchCore::emit_adapter_drivers(unsigned moved)
{
    if ((moved & kDataSclDriver) != 0) board_.emit(Signal::AdapterScl, adapters_pull_scl());
    if ((moved & kDataSdaDriver) != 0) board_.emit(Signal::AdapterSda, adapters_pull_sda());
}

void BenchCore::settle()
{
    settle_nets<Emit::Told>();
}

// The address of a transaction, decoded once for every device that awaits
// it: at its seventh bit the devices it names wake, the others sleep on.
void BenchCore::take_address_bit(bool sda)
{
    address_ = static_cast<std::uint8_t>((address_ << 1) | (sda ? 1 : 0));
    if (++address_bits_ < kAddressBits) return;
    for (std::uint64_t m = addressing_; m != 0; m &= m - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(m));
        BusDevice& device = *bus_[i];
        if (device.address() != address_) continue;
        device.address_matched();
        if (device.awake()) awake_ |= device_bit(i);
    }
    addressing_ = 0;
}

// ---- Time -------------------------------------------------------------------

// Wakes the devices whose time has come, earliest first and in device order
// at the same time, letting the nets settle after each.
void BenchCore::run_events_until(std::uint64_t target)
{
    while (board_.next_wake_ <= target) {
        board_.now_ = board_.next_wake_;
        Device* due = nullptr;
        for (const Fitted& f : devices_) {
            if (f.device->wake_ns() <= board_.now_) {
                due = f.device.get();
                break;
            }
        }
        if (due != nullptr) due->wake();
        board_.next_wake_ = kNever;
        for (const Fitted& f : devices_) board_.schedule(f.device->wake_ns());
        settle();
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

// ---- Listeners --------------------------------------------------------------

bool BenchCore::level(Signal signal) const
{
    switch (signal) {
    case Signal::Scl: return board_.scl().level();
    case Signal::Sda: return board_.sda().level();
    case Signal::AdapterScl: return adapters_pull_scl();
    case Signal::AdapterSda: return adapters_pull_sda();
    case Signal::Interrupt: return board_.interrupt().level();
    case Signal::Busy: return display_->busy_flag();
    case Signal::Count: return false;
    default: break;
    }
    const int line = static_cast<int>(signal) - kFirstLineSignal;
    return ((display_->lines() >> line) & 1) != 0;
}

void BenchCore::add_listener(SignalListener* listener)
{
    std::uint32_t levels = 0;
    for (int s = 0; s < static_cast<int>(Signal::Count); ++s) {
        if (level(static_cast<Signal>(s))) levels |= signal_bit(static_cast<Signal>(s));
    }
    board_.add_listener(listener, levels);
    refresh_tracing();
}

void BenchCore::remove_listener(SignalListener* listener)
{
    board_.remove_listener(listener);
    refresh_tracing();
}

// Steps need the one port: with more, an adapter signal is every adapter's
// drivers together.
void BenchCore::refresh_tracing()
{
    const bool adapter_heard = board_.listened_to(kAdapterSignals);
    if (board_.logs(kNetSignals | kAdapterSignals) && port_count_ == 1) {
        tracing_ = Tracing::Steps;
    } else if (board_.logs(kNetSignals) && !adapter_heard) {
        tracing_ = Tracing::Logged;
    } else if (adapter_heard) {
        tracing_ = Tracing::Told;
    } else {
        tracing_ = Tracing::None;
    }
}

}  // namespace lptbus::sim::detail
