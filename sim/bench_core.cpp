// The bench's clock, ports, adapter and bus nets, and how the devices on
// them hear of the nets. Fitting the devices: bench_fitting.cpp.
// Hot path: one port access is an add, a compare and a register decode;
// devices hear of the nets only when a resolved level changes, and a bus
// device that is asleep is not called on clock edges at all.
#include "sim/bench_core.h"

#include <bit>

namespace lptbus::sim::detail {
namespace {

constexpr int kLpt1 = 0x378;
constexpr int kLpt2 = 0x278;
constexpr int kLpt3 = 0x3BC;
constexpr int kFirstLineSignal = static_cast<int>(Signal::E);
constexpr int kAddressBits = 7;
constexpr std::uint32_t kAdapterSignals = signal_bit(Signal::AdapterScl) | signal_bit(Signal::AdapterSda);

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
        if (ports_[static_cast<std::size_t>(i)].scl.pulling_low()) return true;
    }
    return false;
}

bool BenchCore::adapters_pull_sda() const
{
    for (int i = 0; i < port_count_; ++i) {
        if (ports_[static_cast<std::size_t>(i)].sda.pulling_low()) return true;
    }
    return false;
}

// The adapter's open-collector stages follow the data lines; while the port
// has turned them to inputs the stages see their pull-downs: released.
void BenchCore::drive_adapter(Port& port)
{
    const std::uint8_t drive =
        adapter_fitted(port) && (port.control & kControlDataInput) == 0 ? port.data : std::uint8_t{0};
    const bool scl_low = (drive & kDataSclDriver) != 0;
    const bool sda_low = (drive & kDataSdaDriver) != 0;
    if (scl_low == port.scl.pulling_low() && sda_low == port.sda.pulling_low()) return;
    if (!port.scl.pulling_low() && !board_.scl_.level()) return move_drivers_through_held_clock(port, scl_low, sda_low);
    move_drivers(port, scl_low, sda_low);
}

inline void BenchCore::move_drivers(Port& port, bool scl_low, bool sda_low)
{
    const bool scl_moves = scl_low != port.scl.pulling_low();
    const bool sda_moves = sda_low != port.sda.pulling_low();
    board_.scl_.drive(port.scl, scl_low);
    board_.sda_.drive(port.sda, sda_low);
    if (board_.listened_to(kAdapterSignals)) return settle_told(scl_moves, sda_moves, scl_low, sda_low);
    settle();
}

// The usual traced bench: one listener that logs, and one port, whose
// drivers are the adapter signals. Their step waits for the net that
// settle() resolves first, and goes alone if neither moves.
void BenchCore::settle_told(bool scl_moved, bool sda_moved, bool scl_low, bool sda_low)
{
    if (board_.logs_steps() && port_count_ == 1) {
        const auto step = static_cast<std::uint8_t>(
            kAdapterStep | (scl_moved ? kStepAdapterScl : 0) | (scl_moved && scl_low ? kStepAdapterSclLow : 0) |
            (sda_moved ? kStepAdapterSda : 0) | (sda_moved && sda_low ? kStepAdapterSdaLow : 0));
        if (!board_.scl_.moves() && !board_.sda_.moves()) return board_.log(static_cast<std::uint8_t>(step | kStepNoNet));
        board_.pending_step_ = step;
        return settle();
    }
    emit_adapter_drivers(scl_moved, sda_moved);
    settle();
}

// The adapter had released SCL and moves a line again while the net is
// still low. A stuck line is a fault of its own, and another adapter's
// driver is a master's, not a slave's stretch.
void BenchCore::move_drivers_through_held_clock(Port& port, bool scl_low, bool sda_low)
{
    if (adapter_fitted(port) && !stuck_scl_.pulling_low() && !adapters_pull_scl()) {
        ++missed_stretches_;
        board_.tell_missed_stretch();
    }
    move_drivers(port, scl_low, sda_low);
}

void BenchCore::emit_adapter_drivers(bool scl_moved, bool sda_moved)
{
    if (scl_moved) board_.emit(Signal::AdapterScl, adapters_pull_scl());
    if (sda_moved) board_.emit(Signal::AdapterSda, adapters_pull_sda());
}

// ---- Bus nets ---------------------------------------------------------------

// Drivers change first; then the nets take up their levels, SCL before SDA.
// Devices may answer an edge by driving the nets: resolve until nothing moves.
void BenchCore::settle()
{
    for (;;) {
        if (board_.scl_.resolve()) {
            scl_changed(board_.scl_.level());
        } else if (board_.sda_.resolve()) {
            sda_changed(board_.sda_.level());
        } else {
            return;
        }
    }
}

// Told in a fixed order: the listeners, the bus monitor, the devices that
// watch every edge, then each awake device in bus order.
void BenchCore::scl_changed(bool level)
{
    board_.emit_net(Signal::Scl, level);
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

// SDA moving while SCL is high is a condition, and every present device
// hears it; while SCL is low it is data, for the edge watchers alone.
void BenchCore::sda_changed(bool level)
{
    board_.emit_net(Signal::Sda, level);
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
}

void BenchCore::remove_listener(SignalListener* listener)
{
    board_.remove_listener(listener);
}

}  // namespace lptbus::sim::detail
