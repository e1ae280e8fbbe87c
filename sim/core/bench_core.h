// Inside the bench: the clock, the ports and the adapter, the board with its
// nets, and the devices hanging on them. Not part of the API.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lptbus.h"
#include "sim/board/board.h"
#include "sim/bus/bus_monitor.h"
#include "sim/config.h"
#include "sim/board/device.h"
#include "sim/devices/fault_devices.h"
#include "sim/display/hd44780.h"
#include "sim/devices/pcf8574.h"
#include "sim/board/signals.h"

namespace lptbus::sim::detail {

// The SPP registers and the adapter's use of their bits. These are the
// bench's own copy, an independent model of the port and the adapter: the
// bench does not take them from the library, so the library is checked
// against the hardware as it is, not against itself.
constexpr int kDataOffset = 0;
constexpr int kStatusOffset = 1;
constexpr int kControlOffset = 2;
constexpr int kRegisterCount = 3;

constexpr std::uint8_t kDataSclDriver = 0x01;  // 1 pulls SCL low
constexpr std::uint8_t kDataSdaDriver = 0x02;  // 1 pulls SDA low

constexpr std::uint8_t kStatusReserved = 0x07;  // read 1 on a real port
constexpr std::uint8_t kStatusSclLow = 0x08;
constexpr std::uint8_t kStatusLoopback = 0x10;
constexpr std::uint8_t kStatusInterrupt = 0x20;
constexpr std::uint8_t kStatusSdaLow = 0x40;
constexpr std::uint8_t kStatusNothingPlugged = 0x7F;  // every input floating high, BUSY inverted
constexpr std::uint8_t kStatusAllOnes = 0xFF;
constexpr int kNoPort = 0xFF;  // what an address without a port reads

constexpr std::uint8_t kControlLoopbackOut = 0x08;  // SELECT IN
constexpr std::uint8_t kControlDataInput = 0x20;    // data lines become inputs
constexpr std::uint8_t kControlAtPowerOn = 0x0C;

constexpr std::uint64_t kNsPerMs = 1'000'000;

// Bus devices are told of edges through 64-bit masks, one bit each.
constexpr std::size_t kMaxBusDevices = 64;

constexpr std::uint64_t device_bit(std::size_t index)
{
    return std::uint64_t{1} << index;
}

struct Port {
    int base = 0;
    PortFitting fitting = PortFitting::Empty;
    std::uint8_t data = 0;
    std::uint8_t control = kControlAtPowerOn;
    // This adapter's open-collector stages: kDataSclDriver and
    // kDataSdaDriver set while they pull their net low.
    std::uint8_t drivers = 0;
};

class BenchCore final : private DeviceHost {
public:
    explicit BenchCore(const BenchConfig& config);

    // Services, as the library calls them
    int port_read(int address);
    void port_write(int address, int value);
    void sleep_ms(int milliseconds);
    void console_write(const char* text);
    int peek(int address) const;

    // Time: moves the clock, waking the devices whose time comes on the way.
    void advance(std::uint64_t ns)
    {
        const std::uint64_t target = board_.now_ + ns;
        if (board_.next_wake_ <= target) run_events_until(target);
        board_.now_ = target;
    }

    void set_faults(const Faults& faults);
    void hold_sda_low(unsigned clocks);
    void add_listener(SignalListener* listener);
    void remove_listener(SignalListener* listener);
    bool level(Signal signal) const;

    // The bus device at a 7-bit address, present or not; nullptr if none.
    Device* device_at(std::uint8_t address) const;

    BenchConfig config_;
    std::uint64_t access_ns_;
    std::uint64_t yield_ns_;
    std::uint64_t accesses_ = 0;
    std::uint64_t sleeps_ = 0;
    std::uint64_t missed_stretches_ = 0;
    std::string console_;
    lptbus_platform platform_{};

    Board board_;
    BusMonitor monitor_;
    Hd44780* display_ = nullptr;

private:
    // How a device was fitted: on the bus at its address, on an expander's
    // pins, or on the bus as a fault (at no address); and, for a classic
    // expander, whether BenchConfig::expanders fitted it.
    enum class Place : std::uint8_t { Bus, Pins, Fault };
    struct Fitted {
        std::unique_ptr<Device> device;
        Place place = Place::Bus;
        bool fitted = true;
    };

    void join_bus(BusDevice& device) override;
    PinPort* pins_at(std::uint8_t address) override;

    Device& fit(std::unique_ptr<Device> device, Place place, bool fitted = true);
    void fit_devices();
    void refresh_masks();
    void hold(unsigned clocks);

    Port* find_port(int address);
    const Port* find_port(int address) const;
    std::uint8_t status(const Port& port) const;
    bool adapter_fitted(const Port& port) const;
    bool adapters_pull_scl() const;
    bool adapters_pull_sda() const;
    void drive_adapter(Port& port);
    void move_drivers(Port& port, unsigned drive);
    // Out of line, the rare case: the adapter moves a line after releasing
    // SCL while the net is still low.
    [[gnu::noinline]] void move_drivers_through_held_clock(Port& port, unsigned drive);

    // How a port write's changes reach the listeners (refresh_tracing).
    // None: nobody hears the adapter's drivers, and the nets go the general
    // way (Board::emit_net). Logged: the sole listener logs the nets and
    // does not hear the drivers. Steps: it logs the drivers too, as adapter
    // steps. Told: the drivers go the general way.
    enum class Tracing : std::uint8_t { None, Logged, Steps, Told };
    void refresh_tracing();
    // How a net's change reaches the listeners: through the general path,
    // straight into the sole log, or not at all (logged already).
    enum class Emit : std::uint8_t { Told, Logged, Silent };

    // Out of line, each its own copy of the nets' settling: an untraced port
    // write never comes here, and the traced ones save no registers on its
    // account.
    [[gnu::noinline]] void settle_stepped(std::uint8_t step);
    [[gnu::noinline]] void settle_logged();
    [[gnu::noinline]] void settle_told(unsigned moved);
    void emit_adapter_drivers(unsigned moved);
    // Out of line, as the traced settling is: a port write that moves no
    // net saves no registers for it.
    [[gnu::noinline]] void settle();
    // Inlined into each settling: an edge costs no call of the bench's own.
    template <Emit kEmit>
    [[gnu::always_inline]] void settle_nets();
    template <Emit kEmit>
    [[gnu::always_inline]] void scl_changed(bool level);
    template <Emit kEmit>
    [[gnu::always_inline]] void sda_changed(bool level);
    void take_address_bit(bool sda);
    // Out of line: a port access that wakes nobody saves no registers.
    [[gnu::noinline]] void run_events_until(std::uint64_t target);

    std::array<Port, 3> ports_{};
    int port_count_ = 0;

    std::vector<Fitted> devices_;  // in the order they hear the bus and wake
    std::vector<BusDevice*> bus_;  // bit i of the masks below is bus_[i]
    std::uint64_t present_ = 0;    // hear START and STOP
    std::uint64_t awake_ = 0;      // hear SCL edges too
    std::uint64_t watching_ = 0;   // hear every edge of both nets
    std::uint64_t addressing_ = 0; // await the address being decoded
    std::uint8_t address_ = 0;     // its bits so far, shifted in at SCL rises
    int address_bits_ = 0;
    std::array<std::size_t, kClassicExpanderCount> classic_{};  // devices_ index at 0x38 + k
    ClockStretcher* stretcher_ = nullptr;
    StuckSlave* stuck_slave_ = nullptr;
    Net::Driver stuck_scl_;  // scl_stuck_low, sda_stuck_low
    Net::Driver stuck_sda_;
    bool monitoring_ = true;
    Tracing tracing_ = Tracing::None;
    Faults faults_;
};

}  // namespace lptbus::sim::detail
