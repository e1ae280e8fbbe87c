// The device interface of the bench. Everything that hangs on the bench is
// a Device: it has an address, may be absent, and may ask to be woken at a
// time. Two kinds plug in:
//   - a BusDevice sits on SCL and SDA: it hears START and STOP, the clock
//     edges while it is awake, and drives the nets through its own drivers
//     (I2cSlave, in sim/devices/i2c_slave.h, is the byte engine most of them use);
//   - a PinDevice hangs on an expander's eight pins (a PinPort), e.g. a
//     display module.
// Devices are edge-driven state machines. They print nothing; they record
// what happened for a test or the tool to show.
#pragma once

#include <cstdint>

#include "sim/board/board.h"
#include "sim/board/net.h"
#include "sim/board/signals.h"

namespace lptbus::sim {

namespace detail {
class BenchCore;
}

class BusDevice;
class PinPort;

// What the bench offers a device that is being plugged in.
class DeviceHost {
public:
    virtual void join_bus(BusDevice& device) = 0;
    // The pins of the expander at this 7-bit address, or nullptr.
    virtual PinPort* pins_at(std::uint8_t address) = 0;

protected:
    ~DeviceHost() = default;
};

class Device {
public:
    explicit Device(std::uint8_t address) : address_(address) {}
    virtual ~Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // 7-bit address: a bus device's own, or that of the expander it hangs on.
    std::uint8_t address() const { return address_; }
    bool present() const { return present_; }
    std::uint64_t wake_ns() const { return wake_ns_; }

protected:
    bool plugged_in() const { return board_ != nullptr; }
    Board& board() const { return *board_; }
    std::uint64_t now() const { return board_->now(); }
    // Be called back (on_wake) at this time; kNever cancels.
    void wake_at(std::uint64_t ns)
    {
        wake_ns_ = ns;
        board_->schedule(ns);
    }

    // Joins the bus, or hangs on the pins it belongs to.
    virtual void connect(DeviceHost& host) = 0;
    virtual void on_wake() {}
    virtual void presence_changed() {}

private:
    friend class detail::BenchCore;

    void plug_into(Board& board, DeviceHost& host)
    {
        board_ = &board;
        connect(host);
    }
    void set_present(bool present)
    {
        if (present == present_) return;
        present_ = present;
        presence_changed();
    }
    void wake()
    {
        wake_ns_ = kNever;
        on_wake();
    }

    Board* board_ = nullptr;
    std::uint8_t address_;
    bool present_ = true;
    std::uint64_t wake_ns_ = kNever;
};

// An I2C device on the bus. Every present one hears every START and STOP;
// clock edges reach it only while it is awake, so a device that is not
// addressed sleeps until the next condition and costs nothing meanwhile.
// A device may also sleep through the address itself: the bench takes the
// seven address bits off the wire once for all of them and wakes only the
// devices whose address came.
class BusDevice : public Device {
public:
    using Device::Device;

    bool awake() const { return awake_; }
    // Asleep until the bench has the address of the transaction just begun.
    bool awaits_address() const { return awaits_address_; }
    // Hears every level change of both nets (set before plugging in).
    bool watches_edges() const { return watches_edges_; }

    // SDA fell (START) or rose (STOP) while SCL was high.
    virtual void on_start() = 0;
    virtual void on_stop() = 0;
    // SCL edges while awake; at a rise, SDA's level as it is being sampled.
    virtual void on_scl_rise(bool sda) = 0;
    virtual void on_scl_fall() = 0;
    // Every change of Signal::Scl or Signal::Sda, for a device that
    // watches the bus's timing.
    virtual void on_edge(Signal, bool) {}
    // Its own address came (at the rising SCL edge of the seventh bit),
    // while it awaited one.
    virtual void address_matched() {}

protected:
    void drive_sda(bool low) { board().sda().drive(sda_, low); }
    void drive_scl(bool low) { board().scl().drive(scl_, low); }
    void set_awake(bool awake, bool awaits_address = false)
    {
        awake_ = awake;
        awaits_address_ = awaits_address;
    }
    void watch_edges() { watches_edges_ = true; }
    void connect(DeviceHost& host) override { host.join_bus(*this); }
    // An absent device lets go of the nets.
    void presence_changed() override
    {
        if (present() || !plugged_in()) return;
        drive_sda(false);
        drive_scl(false);
    }

private:
    Net::Driver sda_;
    Net::Driver scl_;
    bool awake_ = false;
    bool awaits_address_ = false;
    bool watches_edges_ = false;
};

// Something wired to an expander's pins, bit k = pin Pk.
class PinDevice {
public:
    // The pins went from `before` to `after`; returns the pins this device
    // now pulls low.
    virtual std::uint8_t on_pins(std::uint8_t before, std::uint8_t after) = 0;

protected:
    ~PinDevice() = default;
};

// An expander's pins, as the devices hanging on them see them.
class PinPort {
public:
    // Hangs a device on the pins; returns their levels now.
    virtual std::uint8_t attach(PinDevice& device) = 0;

protected:
    ~PinPort() = default;
};

}  // namespace lptbus::sim
