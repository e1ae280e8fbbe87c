// What the virtual bench is made of: the ports and their fittings, the bus
// devices, the display's glass and wiring, the clock and the faults to
// inject.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lptbus::sim {

// Visible characters of the display's glass. Row start addresses are the usual
// ones: 0x00 and 0x40; a 4-row glass continues rows 0 and 1 after their last
// column (a 20x4 at 0x14 and 0x54); a one-row glass is the one-line kind with
// its characters from 0x00.
struct Geometry {
    int columns = 16;
    int rows = 2;

    // One of the glasses the library's display driver knows, 8x1 to 40x2 and
    // 16x4 or 20x4, by name ("20x4", 'X' accepted); nullopt otherwise.
    static std::optional<Geometry> parse(std::string_view text);
    // Their names: the one-row glasses, narrowest first, then two rows, then four.
    static std::vector<std::string> names();
    // The same as one phrase, "8x1, 16x1, ... 16x4 or 20x4", for messages.
    static std::string names_phrase();
    std::string name() const;  // "16x2"
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

// What sits at a port address.
enum class PortFitting : std::uint8_t {
    Absent,   // no port: reads 0xFF, writes ignored
    Empty,    // an SPP port with nothing plugged in
    Adapter,  // an SPP port with the I2C adapter (every adapter is on the one bus)
};

// Faults to inject. Each one gives a documented result on the library (see
// README text in sim/bench.h); none of them makes the library hang.
struct Faults {
    bool adapter_absent = false;        // ports fitted with an adapter behave as empty ports
    bool loopback_broken = false;       // status bit 4 reads 0 whatever control bit 3 says
    bool status_reads_ff = false;       // every status register reads 0xFF
    bool scl_stuck_low = false;         // something holds SCL low for ever
    bool sda_stuck_low = false;         // something holds SDA low for ever
    std::uint64_t scl_stretch_ns = 0;   // a device holds SCL low this long after each SCL fall
    unsigned sda_held_for_clocks = 0;   // a stuck slave holds SDA low from power-on until SCL
                                        // has fallen this many times (bus recovery)
    std::uint8_t absent_expanders = 0;  // bit k: the expander at sub-address k is not there
    std::uint8_t nack_data_expanders = 0;  // bit k: acknowledges its address, not data bytes
                                           // (and latches nothing)
    bool display_busy_forever = false;  // the busy flag never clears
};

// One device to fit, by its name in the device registry (sim/devices/device_registry.h).
struct DevicePlacement {
    std::string type;          // "pcf8574", "pcf8574a", "hd44780", ...
    std::uint8_t address = 0;  // 7-bit; for a display, that of the expander it hangs on
    std::string variant;       // what the type makes of it: a display's wiring, an LM75's "temp=23.5"; else empty
};

// Classic expanders: the PCF8574A at 0x38 + sub-address k (address bytes
// 0x70 + 2k), fitted by sub-address in BenchConfig::expanders. The bench's
// own copy of the address rule, from the part's datasheet, not the library's.
inline constexpr std::uint8_t kClassicExpanderBase = 0x38;
inline constexpr int kClassicExpanderCount = 8;

struct BenchConfig {
    std::uint64_t access_ns = 1000;  // simulated time of one port access
    std::uint64_t yield_ns = 0;      // simulated time of sleep_ms(0)
    Geometry geometry;               // 16x2
    std::uint8_t expanders = 0x01;   // bit k: a PCF8574A at sub-address k (0x38 + k, address byte 0x70 + 2k)
    std::vector<DevicePlacement> devices; // more devices, e.g. {"pcf8574", 0x20}; one per address
    bool display = true;             // an HD44780 module on an expander's pins:
    std::uint8_t display_expander = kClassicExpanderBase;  // on the expander at this address
    std::string display_wiring = "classic";                // with this wiring (sim/display/wiring.h)
    bool check_expander_timing = false;  // every PCF8574 records breaches of its 100 kHz rating
    PortFitting port_378 = PortFitting::Adapter;
    PortFitting port_278 = PortFitting::Absent;
    PortFitting port_3bc = PortFitting::Absent;
    std::uint8_t data_input = 0xFF;  // what the data lines read while control bit 5 makes them inputs
    bool bus_monitor = true;         // decode the bus (turn off for raw speed)
    std::size_t bus_recent_transactions = 1000;  // the monitor keeps this many transactions' events
    bool bus_capture_all = false;    // ... or every event since the last clear()
    Faults faults;
};

}  // namespace lptbus::sim
