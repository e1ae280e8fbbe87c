// Inside the bench: the clock, the ports and the adapter, the two bus nets
// with their drivers, and the devices hanging on them. Not part of the API.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "lptbus.h"
#include "sim/bus_monitor.h"
#include "sim/config.h"
#include "sim/hd44780.h"
#include "sim/pcf8574.h"
#include "sim/signals.h"

namespace lptbus::sim::detail {

// SPP register offsets and the bits the adapter uses.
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

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kNsPerMs = 1'000'000;

// Who may pull a bus net low: one bit each.
constexpr std::uint32_t kDriverAdapter0 = 1u << 0;  // one per port (index 0-2)
constexpr std::uint32_t kDriverAdapters = 0x7u;
constexpr std::uint32_t kDriverStuckFault = 1u << 3;
constexpr std::uint32_t kDriverStretcher = 1u << 4;
constexpr std::uint32_t kDriverStuckSlave = 1u << 5;
constexpr std::uint32_t kDriverExpander0 = 1u << 8;  // one per sub-address

constexpr int kExpanderCount = 8;
constexpr int kDisplaySubAddress = 0;

struct Port {
    int base = 0;
    int index = 0;  // 0-2, its adapter's driver bit
    PortFitting fitting = PortFitting::Empty;
    std::uint8_t data = 0;
    std::uint8_t control = kControlAtPowerOn;
    bool scl_low = false;  // this adapter's drivers
    bool sda_low = false;
};

class BenchCore {
public:
    explicit BenchCore(const BenchConfig& config);

    // Services, as the library calls them
    int port_read(int address);
    void port_write(int address, int value);
    void sleep_ms(int milliseconds);
    void console_write(const char* text);
    int peek(int address) const;

    // Time: moves the clock, firing the timed events that fall on the way.
    void advance(std::uint64_t ns)
    {
        const std::uint64_t target = now_ + ns;
        if (next_event_ <= target) run_events_until(target);
        now_ = target;
    }

    // Expander hooks (called from its bus state machine)
    void latch(Pcf8574& expander, std::uint8_t byte);
    std::uint8_t sample(Pcf8574& expander);
    void outside_changed(Pcf8574& expander);

    void set_faults(const Faults& faults);
    void hold_sda_low(unsigned clocks);
    void add_listener(SignalListener* listener);
    void remove_listener(SignalListener* listener);
    bool level(Signal signal) const;

    BenchConfig config_;
    std::uint64_t now_ = 0;
    std::uint64_t access_ns_;
    std::uint64_t yield_ns_;
    std::uint64_t accesses_ = 0;
    std::uint64_t sleeps_ = 0;
    std::string console_;
    lptbus_platform platform_{};

    BusMonitor monitor_;
    std::array<Pcf8574, kExpanderCount> expanders_;
    Hd44780 display_;
    bool scl_ = true;
    bool sda_ = true;

private:
    Port* find_port(int address);
    const Port* find_port(int address) const;
    std::uint8_t status(const Port& port) const;
    bool adapter_fitted(const Port& port) const;
    void drive_adapter(Port& port);
    void set_driver(std::uint32_t& net, std::uint32_t driver, bool low)
    {
        net = low ? (net | driver) : (net & ~driver);
    }
    void settle();
    void scl_changed(bool level);
    void sda_changed(bool level);
    void update_expander_sda(Pcf8574& expander);
    void update_pins(Pcf8574& expander);
    void update_interrupt_line();
    void display_timing_changed();
    void refresh_present();
    void run_events_until(std::uint64_t target);
    void reschedule() { next_event_ = std::min(stretch_release_, busy_end_); }
    void emit(Signal signal, bool level)
    {
        if (!listeners_.empty()) emit_changed(signal, level);
    }
    void emit_changed(Signal signal, bool level);

    std::array<Port, 3> ports_{};
    int port_count_ = 0;

    std::uint32_t scl_pulls_ = 0;
    std::uint32_t sda_pulls_ = 0;
    bool monitoring_ = true;
    std::array<Pcf8574*, kExpanderCount> active_{};  // present expanders, in sub-address order
    int active_count_ = 0;
    bool interrupt_line_ = true;  // /INT net, high = no interrupt
    std::uint8_t display_drive_ = 0;

    Faults faults_;
    unsigned stuck_clocks_left_ = 0;
    std::uint64_t stretch_release_ = kNever;
    std::uint64_t busy_end_ = kNever;
    std::uint64_t next_event_ = kNever;

    std::vector<SignalListener*> listeners_;
    std::uint32_t emitted_ = 0;  // levels last told to the listeners, bit per Signal
};

}  // namespace lptbus::sim::detail
