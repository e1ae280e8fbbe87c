// The virtual bench: the PC's parallel ports, the I2C adapter, the bus,
// PCF8574 expanders and the HD44780 display, simulated at the level of
// register bits and wire levels. The library runs unchanged on it: the bench
// plugs in through lptbus_set_platform and nothing else.
//
// Use: link lptbus_sim and one of lptbus / lptbus_static;
//      #include "sim/bench.h"   (${PROJECT_SOURCE_DIR} is lptbus_sim's include dir)
//
//   lptbus::sim::Bench bench;          // 16x2 display on the expander at 0x38 (address byte 0x70), adapter on 0x378
//   bench.install();
//   init_iic(0); lcd_init(); lcd_write_str("Hello, world!");
//   std::cout << bench.picture();
//
// Time. The clock counts nanoseconds and moves only when the library touches
// the platform: every port access adds access_ns (then takes effect), every
// sleep_ms(n) adds n ms, sleep_ms(0) adds yield_ns. No wall clock anywhere:
// install() makes this clock the library's (lptbus_set_clock) too.
//
// Ports. 0x378 (adapter by default), 0x278 and 0x3BC (absent by default; empty
// or with an adapter on request). Any other address reads 0xFF and ignores
// writes. SPP registers: data (reads back the latch, or config.data_input while
// control bit 5 makes the lines inputs; the adapter then sees its inputs
// released), status (read only), control (reads back the latch; 0x0C at
// power-on, as a PC BIOS leaves it). Status of an empty port: 0x7F (reserved
// bits 0-2 read 1, unconnected inputs read released, BUSY inverted).
//
// Adapter. Data bit 0 / bit 1 pull SCL / SDA low.
// Status: bits 0-2 read 1; bit 3 = 1 while SCL is low; bit 4 = control bit 3
// (loop-back); bit 5 = the level of the /INT line; bit 6 = 1 while SDA is low;
// bit 7 reads 0. Idle adapter, bus released, no interrupt: status 0x27.
//
// Interrupt polarity. Every expander's /INT (open-drain, active low) is wired
// straight to the adapter's interrupt input (PAPER END, status bit 5) with a
// pull-up: read_int() returns 1 while no expander asserts /INT and 0 while one
// does. Note that the display's own read cycles change DB4-DB7 on the
// expander it hangs on, so that expander asserts /INT after display reads,
// as the real part does; a read or write of it clears it.
//
// Bus. SCL, SDA and /INT are wired-AND nets with a pull-up (sim/board/net.h). Driver
// changes are applied first; devices are then told of a resolved level change
// in a fixed order (SCL before SDA; the listeners, the bus monitor, then the
// devices in bus order: expanders 0x38-0x3F, the devices of
// BenchConfig::devices, then the fault devices), repeated until the nets
// settle. A device that is not addressed sleeps until the next START or STOP.
//
// Devices (sim/board/device.h, sim/devices/device_registry.h). The classic expanders are
// PCF8574As at 0x38 + sub-address, fitted by BenchConfig::expanders; more
// devices are fitted by registry name in BenchConfig::devices, e.g.
// {"pcf8574", 0x20}. The display module hangs on the pins of the expander at
// BenchConfig::display_expander, with the classic or the backpack wiring.
//
// Faults (BenchConfig::faults or set_faults) and what the library sees:
//   adapter_absent       init_iic returns 0 (status 0x7F: SDA reads low)
//   loopback_broken      init_iic returns 0 (status bit 4 never follows)
//   status_reads_ff      init_iic returns 0 (SDA reads low); read_scl/read_sda 0, read_int 1
//   scl_stuck_low        init_iic succeeds (the probe does not look at SCL); every
//                        wait for SCL gives up after the library's bound; nothing
//                        is acknowledged
//   sda_stuck_low        init_iic returns 0; on an open port nothing is decoded
//   scl_stretch_ns       each SCL fall is followed by a hold of that length; the
//                        library waits for it (longer than its bound: gives up)
//   sda_held_for_clocks  SDA held low from power-on until SCL has fallen N times
//                        (also hold_sda_low(N) on a running bench)
//   absent_expanders     that address byte is not acknowledged
//   nack_data_expanders  address acknowledged, data bytes not (and not latched)
//   display_busy_forever every busy poll gives up (10 x "TimeOut busy\n")
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "lptbus.h"
#include "sim/bus/bus_monitor.h"
#include "sim/config.h"
#include "sim/display/hd44780.h"
#include "sim/devices/pcf8574.h"
#include "sim/board/signals.h"

namespace lptbus::sim {

namespace detail {
class BenchCore;
}

class Bench {
public:
    // Throws std::invalid_argument for a config it cannot build (an unknown
    // device or wiring, two devices at one address, a display with no
    // expander to hang on).
    explicit Bench(const BenchConfig& config = {});
    ~Bench() { uninstall(); }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // Plugging in. install() hands the bench's services and its clock to the
    // library and keeps the ones it found, whoever installed them;
    // uninstall() (and the destructor) puts those back. Benches installed one inside the other
    // stack up: the inner one going leaves the outer one installed, and a
    // bench that goes while another is installed above it hands what it
    // kept to that one.
    void install();
    void uninstall();
    bool installed() const { return top() == this; }
    // The services themselves, context = this bench (for hosts that plug in
    // on their own, e.g. wrapping them).
    const lptbus_platform& platform() const;
    // The bench's clock as the library's clock service takes it (context =
    // the bench), for hosts that plug in on their own.
    static unsigned long long clock_ns(void* bench);

    const BenchConfig& config() const;

    // Time and activity
    std::uint64_t now_ns() const;
    std::uint64_t accesses() const;  // port reads and writes so far
    std::uint64_t sleeps() const;    // sleep_ms calls so far
    // Times the adapter moved SDA or SCL after releasing SCL while a device
    // still held it low (SignalListener::on_missed_stretch).
    std::uint64_t missed_clock_stretches() const;
    void set_access_ns(std::uint64_t ns);
    void set_yield_ns(std::uint64_t ns);
    void advance_ns(std::uint64_t ns);  // let time pass without any access

    // The services as the library calls them (each counts and takes time).
    int port_read(int address);
    void port_write(int address, int value);
    void sleep_ms(int milliseconds);
    void console_write(const char* text);
    // A register's value without an access (no time, no effect): data and
    // control read back their latches, status is computed.
    int peek(int address) const;

    // Console text the library wrote ("TimeOut busy\n" ...)
    const std::string& console() const;
    std::string take_console();  // read and clear

    // Signals (sim/board/signals.h): a listener hears of each level change with its
    // simulated time. level() gives the present level, e.g. to start a trace.
    void add_listener(SignalListener* listener);
    void remove_listener(SignalListener* listener);
    bool level(Signal signal) const;

    // Bus nets (true = high) and the bus monitor (recent transactions and
    // running counts, or everything: sim/bus/bus_monitor.h)
    bool scl() const;
    bool sda() const;
    BusMonitor& bus();
    const BusMonitor& bus() const;

    // Devices
    // The classic expander at sub-address 0-7 (0x38 + sub-address);
    // present() tells whether it is fitted.
    Pcf8574& expander(int sub_address);
    const Pcf8574& expander(int sub_address) const;
    // The bus device at a 7-bit address, as its model, e.g.
    // device<Pcf8574>(0x20); std::out_of_range when none of that model is there.
    template <class Model>
    Model& device(std::uint8_t address)
    {
        return as<Model>(device_at(address), address);
    }
    template <class Model>
    const Model& device(std::uint8_t address) const
    {
        return as<Model>(device_at(address), address);
    }
    Pcf8574& expander_at(std::uint8_t address) { return device<Pcf8574>(address); }
    const Pcf8574& expander_at(std::uint8_t address) const { return device<Pcf8574>(address); }
    // The display the config describes (BenchConfig::display and after).
    const Hd44780& display() const;
    bool backlight() const;  // the display module's backlight line

    // The display as a framed text picture:
    //   +----------------+
    //   |Hello, world!   |
    //   |                |
    //   +----------------+
    //   display on, backlight on, cursor at row 0 col 13, underline on, blink off
    // Printable ASCII (0x20-0x7E) shows as itself; any other code shows as
    // "·" (U+00B7) and is listed after its row as "col=0xHH", e.g. "|A·B  | 1=0x00".
    // A display that is off shows blank rows.
    std::string picture() const;

    // Faults, at construction or at any time
    const Faults& faults() const;
    void set_faults(const Faults& faults);
    // A slave starts holding SDA low now and lets go once SCL has fallen n times.
    void hold_sda_low(unsigned clocks);

private:
    Device* device_at(std::uint8_t address) const;
    template <class Model>
    static Model& as(Device* device, std::uint8_t address)
    {
        if (auto* model = dynamic_cast<Model*>(device)) return *model;
        throw std::out_of_range(no_device_text(address));
    }
    static std::string no_device_text(std::uint8_t address);
    static Bench*& top()
    {
        static Bench* latest = nullptr;
        return latest;
    }
    struct CoreDeleter {
        void operator()(detail::BenchCore* core) const;
    };
    std::unique_ptr<detail::BenchCore, CoreDeleter> core_;
    // While installed: the bench installed before this one (or none) and the
    // services that were in use then.
    bool stacked_ = false;
    Bench* below_ = nullptr;
    lptbus_platform found_{};
    unsigned long long (*found_clock_)(void*) = nullptr;
    void* found_clock_context_ = nullptr;
};

}  // namespace lptbus::sim
