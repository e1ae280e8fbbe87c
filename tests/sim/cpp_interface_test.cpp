// The header-only C++ interface on the bench: the port's lifetime, typed bus
// results, and the display class.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

#include "lptbus.hpp"
#include "on_bench.h"
#include "sim/display/wiring.h"

namespace lptbus::sim {
namespace {

using testing::OnBench;

TEST(CppInterface, APortGivesItselfBackOnceWhenMovedAndDestroyed)
{
    OnBench on;
    // The control register holds 0x04 before the attach, so that is the byte the port saves.
    on.bench.port_write(0x37A, 0x04);  // the control byte init_iic saves and deinit_iic restores
    {
        auto port = Port::attach(0x378);
        ASSERT_TRUE(port) << port.status().message();
        EXPECT_EQ(port->address(), 0x378);
        // Moving the port leaves the source at address 0, so only `owner` gives the port back.
        Port owner = std::move(*port);
        EXPECT_EQ(port->address(), 0);
        EXPECT_EQ(owner.address(), 0x378);
        // Overwriting the control byte inside the scope is what lets the check after the scope see
        // a restore.
        on.bench.port_write(0x37A, 0x00);
    }
    // The 0x04 comes back when `owner` dies; the moved-from port, at address 0, restores nothing
    // over it.
    EXPECT_EQ(on.bench.peek(0x37A), 0x04);
}

TEST(CppInterface, BusResultsAreTyped)
{
    OnBench on;
    auto port = Port::attach();
    ASSERT_TRUE(port);
    const Bus bus(*port);
    EXPECT_TRUE(bus.answers(0x38));
    // The default bench has nothing at 0x3B, so the write fails on its address byte.
    EXPECT_EQ(bus.write(0x3B, std::array<std::uint8_t, 1>{0x55}).error(), Error::nack_address);
    std::array<std::uint8_t, 1> pins{};
    ASSERT_TRUE(bus.write(0x38, std::array<std::uint8_t, 1>{0xF0}));
    ASSERT_TRUE(bus.read(0x38, pins));
    EXPECT_EQ(pins[0] & 0xF0, 0xF0);
    // Address 0x80 with no data is refused as an argument error, not sent on the bus.
    EXPECT_EQ(bus.write(0x80, {}).error(), Error::argument);
}

// Without the read-back a write to an expander (START, two bytes, STOP)
// saves a status read on each of its 20 clocks, and says the same; one read
// stays, before the START, to see the bus free.
TEST(CppInterface, TheClockReadBackIsASettingOfThePort)
{
    OnBench on;
    auto port = Port::attach();
    ASSERT_TRUE(port);
    const Bus bus(*port);
    // The read-back is on by default.
    EXPECT_TRUE(port->clock_stretching());
    std::uint64_t accesses[2] = {};
    for (const bool honoured : {true, false}) {
        port->set_clock_stretching(honoured);
        EXPECT_EQ(port->clock_stretching(), honoured);
        const std::uint64_t before = on.bench.accesses();
        ASSERT_TRUE(bus.write(0x38, std::array<std::uint8_t, 1>{0x5A}));
        accesses[honoured ? 0 : 1] = on.bench.accesses() - before;
    }
    // The port is put back to its default so the flag does not outlive the test.
    port->set_clock_stretching(true);
    // The first pass, with the read-back, is stored in accesses[0]; its extra status reads show up
    // as the difference.
    EXPECT_EQ(accesses[0] - accesses[1], 19U);
}

TEST(CppInterface, AStuckBusIsRecoveredBeforeThePortIsAttached)
{
    BenchConfig config;
    // The bench holds SDA low for 4 clocks, so the probe behind attach sees no device until the
    // bus is freed.
    config.faults.sda_held_for_clocks = 4;
    OnBench on(config);
    EXPECT_EQ(Port::attach().status().error(), Error::no_device);

    // Recovery gets its result without an attached port: it clocks SDA free, here in 4 clocks, and
    // reports the port it found.
    const Recovery recovery = Port::recover();
    ASSERT_TRUE(recovery.status) << recovery.status.message();
    EXPECT_EQ(recovery.state, BusState::freed);
    EXPECT_EQ(recovery.clocks, 4);
    EXPECT_EQ(recovery.port, 0x378);

    auto port = Port::attach();
    ASSERT_TRUE(port);
    // On a bus that is already free the recovery succeeds and reports `free` rather than `freed`.
    const Recovery again = Bus(*port).recover();
    EXPECT_TRUE(again.status);
    EXPECT_EQ(again.state, BusState::free);

    Faults stuck;
    // With SDA stuck low for good no number of clocks frees it, and the recovery fails with
    // `sda_held`.
    stuck.sda_stuck_low = true;
    on.bench.set_faults(stuck);
    const Recovery held = Bus(*port).recover();
    EXPECT_EQ(held.status.error(), Error::sda_held);
    EXPECT_EQ(held.state, BusState::sda_held);
}

TEST(CppInterface, ABusThatPollsWritesAndReadsAnEepromBackToBack)
{
    BenchConfig config;
    config.devices = {{"eeprom24c02", 0x50, ""}};
    OnBench on(config);
    auto port = Port::attach();
    ASSERT_TRUE(port);
    Bus bus(*port);
    // The first byte, 0x10, is the EEPROM's word address; 'o' and 'k' are stored from there.
    const std::array<std::uint8_t, 3> page = {0x10, 'o', 'k'};
    const std::array<std::uint8_t, 1> word = {0x10};
    std::array<std::uint8_t, 2> back{};

    ASSERT_TRUE(bus.write(0x50, page));
    // Straight after a write the EEPROM ignores its address during the write cycle, so an unpolled
    // read-back is refused.
    EXPECT_EQ(bus.write_read(0x50, word, back).error(), Error::nack_address) << "busy with its write cycle";

    // After this call the same write and read-back succeed back to back, so the bus waits out the
    // write cycle itself.
    bus.poll_busy_devices();
    ASSERT_TRUE(bus.write(0x50, page));
    ASSERT_TRUE(bus.write_read(0x50, word, back));
    EXPECT_EQ(back, (std::array<std::uint8_t, 2>{'o', 'k'}));
    // Writing only the word address sets the EEPROM's pointer, so the plain read that follows
    // starts at 0x10.
    ASSERT_TRUE(bus.write(0x50, word));
    ASSERT_TRUE(bus.read(0x50, back));
    EXPECT_EQ(back, (std::array<std::uint8_t, 2>{'o', 'k'}));
    EXPECT_EQ(bus.write(0x80, page).error(), Error::argument);
    EXPECT_TRUE(bus.answers(0x50));
    EXPECT_FALSE(bus.answers(0x51));
}

TEST(CppInterface, ADisplayOnABackpack)
{
    BenchConfig config;
    config.devices = {{"pcf8574", 0x27, ""}};
    config.display_expander = 0x27;
    config.display_wiring = "backpack";
    OnBench on(config);
    auto port = Port::attach();
    ASSERT_TRUE(port);
    auto display = Display::setup(0x27, Wiring::backpack);
    ASSERT_TRUE(display);
    ASSERT_TRUE(display->init());
    ASSERT_TRUE(display->print_at(1, 2, "C++"));
    const auto text = display->read(1, 2, 3);
    ASSERT_TRUE(text) << text.status().message();
    EXPECT_EQ(*text, "C++");
    // Row 1 starts at 0x40; printing 3 characters from column 2 leaves the counter at 0x40 + 2 + 3
    // = 0x45.
    EXPECT_EQ(*display->address(), 0x45);
    // A 2-row display has no row 2.
    EXPECT_EQ(display->set_cursor(2, 0).error(), Error::argument);
    // A count no row holds is refused before any room is made for it.
    EXPECT_EQ(display->read(0, 0, INT_MAX).status().error(), Error::argument);
    EXPECT_EQ(display->read_codes(0, 0, INT_MAX).status().error(), Error::argument);
    // One code past the 16 columns is refused just like INT_MAX.
    EXPECT_EQ(display->read_codes(0, 0, 17).status().error(), Error::argument);
    // 0x30 is refused as an argument error, not reported as a missing device.
    EXPECT_EQ(Display::setup(0x30, Wiring::backpack).status().error(), Error::argument);
    // None of the calls above, the refused ones included, broke the display's timing.
    EXPECT_EQ(on.bench.display().violation_count(), 0u);
}

// Each preset's name is the name the bench gives the same pins; no other
// spelling names one.
TEST(CppInterface, WiringPresetsByName)
{
    for (const auto& [name, wiring] : wiring_names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(wiring_named(name), wiring);
        EXPECT_EQ(wiring_name(wiring), name);
        lptbus_lcd_pins pins{};
        // The C call given the preset's number must fill in the same pins the bench wires up under
        // that name.
        ASSERT_EQ(lptbus_lcd_wiring(static_cast<int>(wiring), &pins), LPTBUS_OK);
        const DisplayWiring* bench_pins = find_wiring(name);
        ASSERT_NE(bench_pins, nullptr);
        EXPECT_EQ(pins.e, bench_pins->e);
        EXPECT_EQ(pins.rw, bench_pins->rw);
        EXPECT_EQ(pins.rs, bench_pins->rs);
        EXPECT_EQ(pins.backlight, bench_pins->backlight);
        for (std::size_t i = 0; i < bench_pins->data.size(); ++i) EXPECT_EQ(pins.data[i], bench_pins->data[i]);
    }
    // Names match exactly: case, a trailing space, an empty string and unrelated names all fail.
    for (const std::string_view other : {"", "Classic", "backpack ", "i2c"}) EXPECT_FALSE(wiring_named(other)) << other;
    // A number outside the presets has the empty name.
    EXPECT_EQ(wiring_name(static_cast<Wiring>(7)), "");
}

TEST(CppInterface, DisplayTextIsUtf8AndCodesStayRaw)
{
    BenchConfig config;
    config.devices = {{"pcf8574", 0x27, ""}};
    config.display_expander = 0x27;
    config.display_wiring = "backpack";
    OnBench on(config);
    auto port = Port::attach();
    ASSERT_TRUE(port);
    auto display = Display::setup(0x27, Wiring::backpack);
    ASSERT_TRUE(display);
    ASSERT_TRUE(display->init());

    // The degree sign and the arrow are mapped to codes in the A00 ROM; the e acute is not.
    const auto printed = display->print_at(0, 0, "25°C →é");
    ASSERT_TRUE(printed);
    // The count returned is the number of characters that had no code and were replaced.
    EXPECT_EQ(*printed, 1);  // A00 has no e acute
    // Read-back turns the codes back into UTF-8 and shows the replaced character as '?'.
    EXPECT_EQ(*display->read(0, 0, 7), "25°C →?");
    // The raw code in column 2 is 0xDF, the degree sign's code in A00.
    EXPECT_EQ(*display->read_codes(0, 2, 1), "\xDF");

    // The A02 ROM has the e acute, so the same text prints with nothing replaced.
    ASSERT_TRUE(display->set_rom(Rom::a02));
    EXPECT_EQ(*display->print_at(1, 0, "é"), 0);
    // A raw write sends the codes 0x00 and 0xB0 exactly as given.
    ASSERT_TRUE(display->write(std::string_view("\x00\xB0", 2)));
    // Code 0x00 reads back as U+E000, while A02's 0xB0 reads back as a degree sign.
    EXPECT_EQ(*display->read(1, 0, 3), "é\uE000°");
    // The raw codes come back unchanged: 0xE9 for the e acute, then 0x00 and 0xB0.
    EXPECT_EQ(*display->read_codes(1, 0, 3), std::string_view("\xE9\x00\xB0", 3));
    // 7 is not a ROM.
    EXPECT_EQ(display->set_rom(static_cast<Rom>(7)).error(), Error::argument);
}

}  // namespace
}  // namespace lptbus::sim
