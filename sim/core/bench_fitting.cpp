// Fitting the devices onto the bench, and the faults that take them away
// or make them misbehave.
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "sim/core/bench_core.h"
#include "sim/devices/device_registry.h"

namespace lptbus::sim::detail {
namespace {

// Formats an address as "0x" and two uppercase hex digits, e.g. 58 gives "0x3A".
std::string hex(std::uint8_t address)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", address);
    return text;
}

}  // namespace

// The Device is owned through unique_ptr, so the returned reference outlives later push_backs that
// move the vector. Presence is set here, before plug_into, from the fitted flag.
Device& BenchCore::fit(std::unique_ptr<Device> device, Place place, bool fitted)
{
    devices_.push_back(Fitted{std::move(device), place, fitted});
    Device& d = *devices_.back().device;
    d.set_present(fitted);
    return d;
}

// Bus order: the classic expanders 0x38-0x3F, the devices the config names
// (one of them may take an unfitted classic expander's address), then the
// fault devices. Devices on pins are plugged in last, once every expander
// is there; the display the config describes comes after all of them.
void BenchCore::fit_devices()
{
    // First pass: collects the addresses of named bus devices and rejects a duplicate. Pin devices
    // share their expander's address and are skipped. An unknown type is also skipped here and
    // rejected by make_device in the later pass.
    std::vector<std::uint8_t> named;
    for (const DevicePlacement& placement : config_.devices) {
        const DeviceType* type = find_device_type(placement.type);
        if (type == nullptr || type->on_pins) continue;
        for (std::uint8_t other : named) {
            if (other == placement.address) throw std::invalid_argument("two devices at " + hex(placement.address));
        }
        named.push_back(placement.address);
    }
    // Each classic address 0x38+k gets a Pcf8574 unless a named device takes it. Taking it is
    // allowed only when bit k of expanders is clear, e.g. expanders bit 2 set and a named device
    // at 0x3A throws. Unfitted expanders are still created, just absent.
    for (int k = 0; k < kClassicExpanderCount; ++k) {
        const auto address = static_cast<std::uint8_t>(kClassicExpanderBase + k);
        const bool fitted = ((config_.expanders >> k) & 1) != 0;
        const bool taken = std::find(named.begin(), named.end(), address) != named.end();
        if (taken && fitted) throw std::invalid_argument("two devices at " + hex(address));
        if (taken) continue;
        classic_[static_cast<std::size_t>(k)] = devices_.size();
        fit(std::make_unique<Pcf8574>(address, config_.check_expander_timing), Place::Bus, fitted);
    }
    for (const DevicePlacement& placement : config_.devices) {
        const DeviceType* type = find_device_type(placement.type);
        const Place place = type != nullptr && type->on_pins ? Place::Pins : Place::Bus;
        // The subtraction is done in int and cast to size_t, so an address below the base wraps to
        // a huge value and the single comparison rejects both ends. A named bus device at a
        // classic address replaces that classic_ entry, so set_faults acts on it instead.
        const auto classic = static_cast<std::size_t>(placement.address - kClassicExpanderBase);
        if (place == Place::Bus && classic < kClassicExpanderCount) classic_[classic] = devices_.size();
        fit(make_device(placement, config_), place);
    }
    // The casts hold because fit returns the device just made. Fault devices start absent until
    // set_faults turns their fault on.
    stretcher_ = &static_cast<ClockStretcher&>(fit(std::make_unique<ClockStretcher>(), Place::Fault, false));
    stuck_slave_ = &static_cast<StuckSlave&>(fit(std::make_unique<StuckSlave>(), Place::Fault, false));
    const DevicePlacement display{"hd44780", config_.display_expander, config_.display_wiring};
    display_ = &static_cast<Hd44780&>(fit(make_device(display, config_), Place::Pins, config_.display));

    // Bus devices plug in first, so pins_at finds every expander when a pin device plugs in.
    for (const bool on_pins : {false, true}) {
        for (Fitted& f : devices_) {
            if ((f.place == Place::Pins) == on_pins) f.device->plug_into(board_, *this);
        }
    }
    refresh_masks();
}

void BenchCore::join_bus(BusDevice& device)
{
    // The limit follows from the 64-bit masks: bit i is bus_[i].
    if (bus_.size() == kMaxBusDevices) throw std::length_error("the bench's bus takes at most 64 devices");
    bus_.push_back(&device);
}

PinPort* BenchCore::pins_at(std::uint8_t address)
{
    // nullptr when no bus-placed device has the address, or when it has no PinPort.
    return dynamic_cast<PinPort*>(device_at(address));
}

Device* BenchCore::device_at(std::uint8_t address) const
{
    // Returns absent devices too. Fault devices, at address 0, are never found, since only
    // Place::Bus entries are looked at.
    for (const Fitted& f : devices_) {
        if (f.place == Place::Bus && f.device->address() == address) return f.device.get();
    }
    return nullptr;
}

void BenchCore::refresh_masks()
{
    // Rebuilt from scratch on every change. An absent device gets no bit in any mask, whatever its
    // other states.
    present_ = awake_ = watching_ = addressing_ = 0;
    for (std::size_t i = 0; i < bus_.size(); ++i) {
        const BusDevice& d = *bus_[i];
        if (!d.present()) continue;
        const std::uint64_t b = device_bit(i);
        present_ |= b;
        if (d.awake()) awake_ |= b;
        if (d.awaits_address()) addressing_ |= b;
        if (d.watches_edges()) watching_ |= b;
    }
}

void BenchCore::set_faults(const Faults& faults)
{
    // Compared before faults_ is overwritten: the stuck slave is re-armed only when the clock
    // count changes, so repeating the same faults does not restart its count.
    const bool new_hold = faults.sda_held_for_clocks != faults_.sda_held_for_clocks;
    faults_ = faults;
    for (int k = 0; k < kClassicExpanderCount; ++k) {
        const Fitted& f = devices_[classic_[static_cast<std::size_t>(k)]];
        const bool absent = ((faults_.absent_expanders >> k) & 1) != 0;
        // A fault can take away a fitted expander but never bring in one the config left unfitted.
        f.device->set_present(f.fitted && !absent);
        if (auto* slave = dynamic_cast<I2cSlave*>(f.device.get())) {
            slave->refuse_data(((faults_.nack_data_expanders >> k) & 1) != 0);
        }
    }
    board_.scl_.drive(stuck_scl_, faults_.scl_stuck_low);
    board_.sda_.drive(stuck_sda_, faults_.sda_stuck_low);
    stretcher_->set_stretch(faults_.scl_stretch_ns);
    stretcher_->set_present(faults_.scl_stretch_ns != 0);
    if (new_hold) hold(faults_.sda_held_for_clocks);
    display_->set_busy_forever(faults_.display_busy_forever);
    refresh_masks();
    // Drivers and presence may have changed, so the adapters are re-driven and the interrupt and
    // nets settled after the masks are current.
    for (int i = 0; i < port_count_; ++i) drive_adapter(ports_[static_cast<std::size_t>(i)]);
    board_.resolve_interrupt();
    settle();
}

void BenchCore::hold_sda_low(unsigned clocks)
{
    // Unlike set_faults, this always re-arms the count.
    hold(clocks);
    refresh_masks();
    settle();
}

// A fault device is on the bus only while its fault is on.
void BenchCore::hold(unsigned clocks)
{
    stuck_slave_->set_present(clocks != 0);
    stuck_slave_->hold(clocks);
}

}  // namespace lptbus::sim::detail
