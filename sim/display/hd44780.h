// An HD44780-compatible character display module as the bench models it:
// the controller, its glass and the backlight switch.
//
// It hangs on an expander's pins through a wiring (sim/display/wiring.h: the classic
// layout or the common backpack's); DB0-DB3 are unconnected and read as 1
// (the controller's pull-ups), so in 8-bit mode a nibble N arrives as 0xN F.
//
// Power-on: 8-bit mode, busy for kPowerOnNs; the first two instructions
// after power-on keep it busy 4.1 ms and 100 us (the waits of the datasheet's
// initialisation by instruction). The display takes a write on the falling
// edge of E; while E is high with R/W high it drives DB7-DB4 (in 4-bit mode
// the high half on the first E pulse, the low half on the second). Execution
// times follow the datasheet on the simulated clock: 37 us for most
// instructions, 1.52 ms for clear and return home, 37 + 4 us for a data RAM
// read or write.
//
// Protocol violations are recorded, not silently accepted:
//   - a write (or a data read) whose first half arrives while busy: the byte
//     is dropped (a data read still drives the data);
//   - the two halves of one byte disagree in RS or R/W ("nibble out of step"):
//     the byte is dropped;
//   - RS or R/W changes while E is high;
//   - RS or R/W changes in the same expander write that raises E: the
//     controller needs 40 ns of set-up before E rises, and one expander
//     write changes every pin at once;
//   - a data read right after a data write, with no set-address (DDRAM or
//     CGRAM address, cursor or display shift) between: the datasheet says
//     that read gives invalid data (the model still gives the RAM's).
// Reading the busy flag (RS 0, R/W 1) is always allowed.
//
// DDRAM: 80 cells; 1-line map 0x00-0x4F, 2-line map 0x00-0x27 and 0x40-0x67.
// An address outside the map reads 0x20 and takes no write. CGRAM: 64 bytes,
// all 8 bits kept (bits 5-7 are general RAM, as on the real part).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/config.h"
#include "sim/display/raw_utf8.h"
#include "sim/board/device.h"
#include "sim/board/records.h"
#include "sim/display/wiring.h"

namespace lptbus::sim {

namespace detail {
class BenchCore;
}

struct Violation {
    enum class Kind : std::uint8_t {
        WriteWhileBusy,
        ReadWhileBusy,
        NibbleOutOfStep,
        ChangedWhileEHigh,
        NoSetupBeforeE,
        ReadAfterWrite,
    };
    Kind kind = Kind::WriteWhileBusy;
    std::uint64_t time_ns = 0;
    std::string text;  // e.g. "15.2 ms: write of 0x28 while busy until 15.3 ms"
};

class Hd44780 final : public Device, public PinDevice {
public:
    static constexpr std::uint64_t kPowerOnNs = 15'000'000;
    static constexpr std::uint64_t kFirstInitNs = 4'100'000;
    static constexpr std::uint64_t kSecondInitNs = 100'000;
    static constexpr std::uint64_t kInstructionNs = 37'000;
    static constexpr std::uint64_t kClearHomeNs = 1'520'000;
    static constexpr std::uint64_t kRamExtraNs = 4'000;

    // On the expander at `expander` (7-bit address).
    Hd44780(std::uint8_t expander, const DisplayWiring& wiring, Geometry geometry);
    Hd44780(const DevicePlacement& placement, const BenchConfig& config);  // for the device registry

    Geometry geometry() const { return geometry_; }
    const DisplayWiring& wiring() const { return wiring_; }

    // Its lines as the expander's pins drive them, bit k = Signal::E + k
    // (E, R/W, RS, backlight, DB4-DB7).
    std::uint8_t lines() const { return lines_; }
    bool backlight() const { return (lines_ & line::kBacklight) != 0; }
    // The busy flag as it stands now (never set on a display that is absent).
    bool busy_flag() const { return present() && busy(now()); }

    // Memory
    const std::array<std::uint8_t, 80>& ddram_cells() const { return ddram_; }
    std::uint8_t ddram(int address) const;  // by DDRAM address; 0x20 outside the map
    const std::array<std::uint8_t, 64>& cgram() const { return cgram_; }
    std::uint8_t address_counter() const { return ac_; }
    bool addressing_cgram() const { return cgram_mode_; }
    // The characters of one visible row (display shift applied), raw codes.
    std::string row(int r) const;
    // DDRAM address shown at row r, column c (shift applied), or -1 if none.
    int address_at(int r, int c) const;

    // Modes
    bool four_bit() const { return !eight_bit_; }
    bool two_lines() const { return two_lines_; }
    bool font_5x10() const { return font_5x10_; }
    bool display_on() const { return display_on_; }
    bool cursor_on() const { return cursor_on_; }
    bool blink_on() const { return blink_on_; }
    bool increment() const { return increment_; }
    bool shift_on_write() const { return shift_on_write_; }
    int display_shift() const { return shift_; }  // positions moved left
    std::uint64_t busy_until_ns() const { return busy_until_; }
    bool busy_forever() const { return busy_forever_; }

    // History
    std::size_t violation_count() const { return violations_.count(); }
    const std::vector<Violation>& violations() const { return violations_.kept(); }  // the first 1000
    std::string violations_text() const;  // one per line
    unsigned instructions_executed() const { return instructions_; }
    unsigned data_written() const { return data_writes_; }
    unsigned data_read() const { return data_reads_; }
    // Codes written to display RAM that together read as UTF-8 characters.
    const RawUtf8Watch& raw_utf8() const { return raw_utf8_; }

    std::uint8_t on_pins(std::uint8_t before, std::uint8_t after) override;

private:
    friend class detail::BenchCore;

    static constexpr std::uint8_t kBlank = 0x20;               // a space: the reset fills DDRAM with it
    static constexpr std::uint8_t kAddressCounterBits = 0x7F;

    void connect(DeviceHost& host) override;
    void on_wake() override;
    void set_busy_forever(bool forever);
    void busy_changed();
    void emit_lines(std::uint8_t changed);
    bool busy(std::uint64_t now) const { return busy_forever_ || now < busy_until_; }
    // The lines changed (old -> now); returns the DB7-DB4 pull-down mask
    // (line bits) the display now puts on them.
    std::uint8_t on_lines(std::uint8_t before, std::uint8_t after, std::uint64_t now);
    void take_half(std::uint8_t lines, std::uint64_t now);   // E fell, R/W low
    void begin_read(std::uint8_t lines, std::uint64_t now);  // E rose, R/W high
    void end_read(std::uint8_t lines, std::uint64_t now);    // E fell, R/W high
    void execute_instruction(std::uint8_t byte, std::uint64_t now);
    void write_data(std::uint8_t byte, std::uint64_t now);
    std::uint8_t read_data() const;
    void step_address(bool up);
    void violate(Violation::Kind kind, std::uint64_t now, std::string text);
    int ddram_index(int address) const;
    void set_busy(std::uint64_t now, std::uint64_t duration);

    DisplayWiring wiring_;
    PinMap map_;
    std::uint8_t lines_ = 0xFF;
    Geometry geometry_;
    std::array<std::uint8_t, 80> ddram_{};
    std::array<std::uint8_t, 64> cgram_{};
    RawUtf8Watch raw_utf8_;
    std::uint8_t ac_ = 0;
    bool cgram_mode_ = false;
    bool eight_bit_ = true;
    bool two_lines_ = false;
    bool font_5x10_ = false;
    bool display_on_ = false;
    bool cursor_on_ = false;
    bool blink_on_ = false;
    bool increment_ = true;
    bool shift_on_write_ = false;
    int shift_ = 0;
    std::uint64_t busy_until_ = kPowerOnNs;
    bool busy_forever_ = false;
    int init_steps_ = 0;  // instructions executed since power-on (for the init waits)

    // Interface state (the E pulse and the nibble phase)
    bool pulse_ = false;        // an E rising edge has been seen and E is still high
    std::uint8_t pulse_ctl_ = 0;  // RS and R/W (bits 2, 1) at the E rising edge
    bool second_half_ = false;  // 4-bit: the next E pulse carries the low half
    std::uint8_t first_ctl_ = 0;  // RS and R/W of the first half
    bool drop_byte_ = false;    // the byte in progress is refused
    std::uint8_t high_half_ = 0;
    std::uint8_t read_value_ = 0;  // byte being read out
    std::uint8_t drive_ = 0;       // DB7-DB4 pull-down mask while driving
    bool read_invalid_ = false;    // a data write since the last set-address

    FirstRecords<Violation> violations_;
    unsigned instructions_ = 0;
    unsigned data_writes_ = 0;
    unsigned data_reads_ = 0;
};

}  // namespace lptbus::sim
