// Buses of the host's own (lptbus_bus_*), opened on benches of the bench
// library as a host opens them: each bus has its port, settings and classic
// display state to itself, and a closed handle names nothing.
#include <array>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lptbus.h"
#include "lptbus_bench.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr int kDisplayExpander = 0x38;  // the classic board's PCF8574A, sub-address 0

// A bench of the bench library, and a bus of the host's own on it.
class BenchBus {
public:
    // The open result is stored rather than asserted, so each test checks it with a message of its
    // own.
    explicit BenchBus(const char *options = "")
    {
        EXPECT_EQ(lptbus_bench_create(options, &bench_), LPTBUS_OK) << lptbus_bench_error();
        opened_ = open(bench_, &bus_);
    }
    // The bus is closed before the bench is destroyed, because its port services come from that
    // bench. If the open failed, bus_ is still the default bus, and closing that answers not-open.
    ~BenchBus()
    {
        lptbus_bus_close(bus_);
        lptbus_bench_destroy(bench_);
    }
    BenchBus(const BenchBus &) = delete;
    BenchBus &operator=(const BenchBus &) = delete;

    // lptbus_bus_open_platform on the bench's services and clock.
    static int open(lptbus_bench *bench, lptbus_bus *bus, int base = 0)
    {
        // lptbus_bench_services fills the services, the clock function and its context. A base of
        // 0 makes the open search for the port, while a nonzero base names the port to use.
        lptbus_platform services{};
        unsigned long long (*now_ns)(void *) = nullptr;
        void *clock = nullptr;
        lptbus_bench_services(bench, &services, &now_ns, &clock);
        return lptbus_bus_open_platform(&services, now_ns, clock, base, bus);
    }

    int opened() const { return opened_; }
    lptbus_bus bus() const { return bus_; }
    lptbus_bench *bench() const { return bench_; }

    std::string picture() const { return text(lptbus_bench_picture); }
    std::string transactions() const { return text(lptbus_bench_transactions); }

private:
    using TextFunction = size_t (*)(const lptbus_bench *, char *, size_t);
    // The first call, with a null buffer and size 0, returns the text's length. The second call
    // gets one more byte for the terminator, which std::string keeps at data()[size()].
    std::string text(TextFunction get) const
    {
        std::string whole(get(bench_, nullptr, 0), '\0');
        get(bench_, whole.data(), whole.size() + 1);
        return whole;
    }

    lptbus_bench *bench_ = nullptr;
    // Stays the default bus when the open fails, so the destructor's close is harmless and answers
    // not-open.
    lptbus_bus bus_ = LPTBUS_DEFAULT_BUS;
    int opened_ = LPTBUS_ERROR_NOT_OPEN;
};

TEST(BusHandles, ABusOnABenchDrivesItsExpanders)
{
    // Sub-addresses 0 and 3 give expanders at 0x38 and 0x3B.
    BenchBus on("--expanders 0,3");
    ASSERT_EQ(on.opened(), LPTBUS_OK) << lptbus_bus_open_error();
    EXPECT_NE(on.bus(), LPTBUS_DEFAULT_BUS);
    // After a successful open, the open error text is empty.
    EXPECT_STREQ(lptbus_bus_open_error(), "");
    EXPECT_EQ(lptbus_bus_port(on.bus()), 0x378);

    EXPECT_EQ(lptbus_bus_expander_write(on.bus(), 0x3B, 0xA5), LPTBUS_OK);
    int pins = -1;
    EXPECT_EQ(lptbus_bus_expander_read(on.bus(), 0x3B, &pins), LPTBUS_OK);
    EXPECT_EQ(pins, 0xA5);
    EXPECT_EQ(lptbus_bench_pins(on.bench(), 0x3B), 0xA5);
    EXPECT_EQ(lptbus_bus_expander_write(on.bus(), 0x3C, 0x00), LPTBUS_ERROR_NACK_ADDRESS) << "no expander there";
    EXPECT_EQ(lptbus_bus_expander_read(on.bus(), 0x3C, &pins), LPTBUS_ERROR_NACK_ADDRESS);
    // A read that fails leaves 0 in pins, not the -1 it held before.
    EXPECT_EQ(pins, 0);
    // Each line shows a start, the address with W or R, A for an acknowledge or N for none, the
    // data bytes, and a stop. The read ends with N because the master does not acknowledge the
    // last byte it reads.
    EXPECT_EQ(on.transactions(), "S 0x3b W A | a5 A | P\nS 0x3b R A | a5 N | P\nS 0x3c W N | P\nS 0x3c R N | P\n");
}

TEST(BusHandles, TheDefaultBusIsNotTouched)
{
    BenchBus on;
    ASSERT_EQ(on.opened(), LPTBUS_OK);
    // Writing on a bus of the host's own does not open the default bus.
    EXPECT_EQ(lptbus_bus_expander_write(on.bus(), kDisplayExpander, 0x08), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_port(LPTBUS_DEFAULT_BUS), LPTBUS_ERROR_NOT_OPEN) << "init_iic never ran";
    // With the default bus never initialised, the classic call returns 0. The count of 1 shows
    // that only the own bus's write reached the bench.
    EXPECT_EQ(iic_tx_pcf8574(0x55, 0), 0) << "the classic functions have no port";
    EXPECT_EQ(lptbus_bench_transaction_count(on.bench()), 1u);
}

TEST(BusHandles, TwoBenchesAreTwoBuses)
{
    BenchBus first("--expanders 0");
    BenchBus second("--expanders 0");
    ASSERT_EQ(first.opened(), LPTBUS_OK);
    ASSERT_EQ(second.opened(), LPTBUS_OK);
    // Each bench's log holds only the byte written on its own bus.
    EXPECT_NE(first.bus(), second.bus());
    EXPECT_EQ(lptbus_bus_expander_write(first.bus(), kDisplayExpander, 0x11), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_expander_write(second.bus(), kDisplayExpander, 0x22), LPTBUS_OK);
    EXPECT_EQ(first.transactions(), "S 0x38 W A | 11 A | P\n");
    EXPECT_EQ(second.transactions(), "S 0x38 W A | 22 A | P\n");
}

TEST(BusHandles, SettingsBelongToTheirBus)
{
    BenchBus first;
    BenchBus second;
    ASSERT_EQ(first.opened(), LPTBUS_OK);
    ASSERT_EQ(second.opened(), LPTBUS_OK);
    // Only the first bus gets no stretching and a delay of 3. The second bus and the library-wide
    // getter still read 1.
    EXPECT_EQ(lptbus_bus_set_clock_stretching(first.bus(), 0), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_set_delay(first.bus(), 3), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_clock_stretching(first.bus()), 0);
    EXPECT_EQ(lptbus_bus_clock_stretching(second.bus()), 1);
    EXPECT_EQ(lptbus_get_clock_stretching(), 1);

    // A transaction of one byte and its address: 3 accesses a bit without
    // the read-back, and three delays of three reads each.
    const unsigned long long before = lptbus_bench_accesses(second.bench());
    EXPECT_EQ(lptbus_bus_expander_write(second.bus(), kDisplayExpander, 0x00), LPTBUS_OK);
    const unsigned long long fast = lptbus_bench_accesses(second.bench()) - before;
    const unsigned long long start = lptbus_bench_accesses(first.bench());
    EXPECT_EQ(lptbus_bus_expander_write(first.bus(), kDisplayExpander, 0x00), LPTBUS_OK);
    // The first bus, with its delay, needs more than twice the port accesses of the second for the
    // same one-byte write.
    EXPECT_GT(lptbus_bench_accesses(first.bench()) - start, 2 * fast);
    EXPECT_EQ(lptbus_bus_set_delay(first.bus(), 0), LPTBUS_OK);
}

TEST(BusHandles, AClosedHandleNamesNothing)
{
    // The bus is opened and closed at once, so every call below gets a handle that was valid and
    // is now closed. The access count is taken after the close.
    lptbus_bench *bench = nullptr;
    ASSERT_EQ(lptbus_bench_create("", &bench), LPTBUS_OK);
    lptbus_bus bus = LPTBUS_DEFAULT_BUS;
    ASSERT_EQ(BenchBus::open(bench, &bus), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_close(bus), LPTBUS_OK);
    const unsigned long long accesses = lptbus_bench_accesses(bench);

    unsigned char byte = 0;
    // The message, display and buffers are all valid arguments, so only the closed handle can
    // produce the not-open answers.
    lptbus_i2c_result where{};
    const lptbus_i2c_msg message = {0x38, 0, 1, &byte};
    lptbus_lcd lcd{};
    lptbus_lcd_pins pins{};
    lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, &pins);
    lptbus_lcd_setup(&lcd, 0x38, &pins, 16, 2);
    char text[8] = "x";
    int value = 7;
    EXPECT_EQ(lptbus_bus_transfer(bus, &message, 1, &where), LPTBUS_ERROR_NOT_OPEN);
    // The result struct carries the same status.
    EXPECT_EQ(where.status, LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_transfer_polled(bus, &message, 1, nullptr, 5), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_write(bus, 0x38, &byte, 1), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_read(bus, 0x38, &byte, 1), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_write_read(bus, 0x38, &byte, 1, &byte, 1), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_stop(bus), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_recover(bus, nullptr), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_scan(bus, 0x08, 0x77, nullptr, 0), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_expander_write(bus, 0x38, 0xFF), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_expander_read(bus, 0x38, &value), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_lcd_init(bus, &lcd), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_lcd_print(bus, &lcd, "Hi"), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_lcd_read_utf8(bus, &lcd, 0, 0, 1, text, sizeof text), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_classic_init(bus), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_classic_wchar(bus, 'A'), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_classic_get_adress(bus), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_set_delay(bus, 1), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_set_clock_stretching(bus, 0), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_clock_stretching(bus), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_port(bus), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_port_name(bus, text, sizeof text), LPTBUS_ERROR_NOT_OPEN);
    // On a closed handle the name buffer is emptied, so the "x" it held is gone.
    EXPECT_STREQ(text, "");
    // Closing a second time is not-open too.
    EXPECT_EQ(lptbus_bus_close(bus), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bench_accesses(bench), accesses) << "no call reached the port";

    // Handles are never given out twice.
    lptbus_bus next = LPTBUS_DEFAULT_BUS;
    // A later open on the same bench gets a new handle, and the old handle keeps naming nothing.
    ASSERT_EQ(BenchBus::open(bench, &next), LPTBUS_OK);
    EXPECT_NE(next, bus);
    EXPECT_EQ(lptbus_bus_write(bus, 0x38, &byte, 1), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_close(next), LPTBUS_OK);
    lptbus_bench_destroy(bench);
}

TEST(BusHandles, TheDefaultBusIsNeverClosedAndOtherHandlesNameNothing)
{
    // The default bus can never be closed, and any value that was never handed out names no bus.
    EXPECT_EQ(lptbus_bus_close(LPTBUS_DEFAULT_BUS), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_close(0xDEADBEEFull), LPTBUS_ERROR_NOT_OPEN);
    EXPECT_EQ(lptbus_bus_port(0xDEADBEEFull), LPTBUS_ERROR_NOT_OPEN);
}

TEST(BusHandles, AnOpenThatFindsNoAdapterLeavesNothing)
{
    lptbus_bench *bench = nullptr;
    ASSERT_EQ(lptbus_bench_create("--no-adapter", &bench), LPTBUS_OK);
    // Starts at 99 to show that a failed open writes the default bus back.
    lptbus_bus bus = 99;
    EXPECT_EQ(BenchBus::open(bench, &bus), LPTBUS_ERROR_NO_DEVICE);
    EXPECT_EQ(bus, LPTBUS_DEFAULT_BUS);
    EXPECT_THAT(lptbus_bus_open_error(), HasSubstr("no I2C adapter answered"));

    bus = 99;
    // 0x300 is rejected as an argument, and the open error text names it.
    EXPECT_EQ(BenchBus::open(bench, &bus, 0x300), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(bus, LPTBUS_DEFAULT_BUS);
    EXPECT_THAT(lptbus_bus_open_error(), HasSubstr("0x300 is not a parallel port address"));
    // A null place for the handle is an argument error.
    EXPECT_EQ(BenchBus::open(bench, nullptr), LPTBUS_ERROR_ARGUMENT);
    lptbus_bench_destroy(bench);
}

TEST(BusHandles, AnOpenNamesItsPortOrSearches)
{
    lptbus_bench *bench = nullptr;
    // The bench's adapter answers only at 0x278.
    ASSERT_EQ(lptbus_bench_create("--adapter-port 0x278", &bench), LPTBUS_OK);
    lptbus_bus bus = LPTBUS_DEFAULT_BUS;
    // A named port is tried on its own: 0x378 finds no adapter, and 0x278 does.
    EXPECT_EQ(BenchBus::open(bench, &bus, 0x378), LPTBUS_ERROR_NO_DEVICE);
    EXPECT_EQ(BenchBus::open(bench, &bus, 0x278), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_port(bus), 0x278);
    EXPECT_EQ(lptbus_bus_close(bus), LPTBUS_OK);
    // A base of 0 searches the ports and finds the adapter at 0x278.
    EXPECT_EQ(BenchBus::open(bench, &bus, 0), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_port(bus), 0x278);
    EXPECT_EQ(lptbus_bus_close(bus), LPTBUS_OK);
    lptbus_bench_destroy(bench);
}

TEST(BusHandles, TransfersAndTheirShapes)
{
    // A 24C02 EEPROM is on the bus at 0x50.
    BenchBus on("--device eeprom24c02@0x50");
    ASSERT_EQ(on.opened(), LPTBUS_OK);
    const std::array<unsigned char, 3> page = {0x10, 'o', 'k'};
    // The first byte, 0x10, is the cell address, so 'o' and 'k' go into cells 0x10 and 0x11.
    EXPECT_EQ(lptbus_bus_write(on.bus(), 0x50, page.data(), 3), LPTBUS_OK);
    std::array<unsigned char, 2> back{};
    const unsigned char cell = 0x10;
    // The EEPROM ignores its address during its write cycle: polled.
    std::array<lptbus_i2c_msg, 2> messages = {{{0x50, 0, 1, const_cast<unsigned char *>(&cell)},
                                               {0x50, LPTBUS_I2C_READ, 2, back.data()}}};
    lptbus_i2c_result where{};
    EXPECT_EQ(lptbus_bus_transfer_polled(on.bus(), messages.data(), 2, &where, LPTBUS_I2C_POLL_MS), LPTBUS_OK);
    // Reports 2 once both messages of the pair have gone through.
    EXPECT_EQ(where.message, 2);
    EXPECT_EQ(std::string(back.begin(), back.end()), "ok");
    back = {};
    EXPECT_EQ(lptbus_bus_write_read(on.bus(), 0x50, &cell, 1, back.data(), 2), LPTBUS_OK);
    EXPECT_EQ(std::string(back.begin(), back.end()), "ok");
    // Nothing answers at 0x51.
    EXPECT_EQ(lptbus_bus_read(on.bus(), 0x51, back.data(), 1), LPTBUS_ERROR_NACK_ADDRESS);
    // The write cycle has ended by now, so an unpolled transfer of the same pair succeeds.
    EXPECT_EQ(lptbus_bus_transfer(on.bus(), messages.data(), 2, &where), LPTBUS_OK);
    // 0x80 lies past the 7-bit address range, which ends at 0x7F.
    EXPECT_EQ(lptbus_bus_write(on.bus(), 0x80, page.data(), 1), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_bus_stop(on.bus()), LPTBUS_OK);
}

TEST(BusHandles, AScanListsTheAddressesThatAnswer)
{
    // The four answering addresses are 0x38 and 0x3B from the expanders, 0x48 and 0x50. The scan
    // returns them in ascending order.
    BenchBus on("--expanders 0,3 --device eeprom24c02@0x50,lm75@0x48");
    ASSERT_EQ(on.opened(), LPTBUS_OK);
    std::array<unsigned char, 8> found{};
    EXPECT_EQ(lptbus_bus_scan(on.bus(), LPTBUS_SCAN_FIRST, LPTBUS_SCAN_LAST, found.data(), 8), 4);
    EXPECT_THAT(std::vector<int>(found.begin(), found.begin() + 4), ElementsAre(0x38, 0x3B, 0x48, 0x50));
    // Two devices answer between 0x38 and 0x3F, but there is room for one, so only 0x38 is stored.
    // The return value still counts 2.
    EXPECT_EQ(lptbus_bus_scan(on.bus(), 0x38, 0x3F, found.data(), 1), 2) << "counts past the room";
    EXPECT_EQ(found[0], 0x38);
    // A null buffer with no room just counts the devices.
    EXPECT_EQ(lptbus_bus_scan(on.bus(), 0x08, 0x77, nullptr, 0), 4);
    // 0x50..0x5F are read, not written: an EEPROM would take a quick write
    // for the start of a write.
    EXPECT_THAT(on.transactions(), HasSubstr("S 0x50 R A | "));
    // Outside 0x50..0x5F, addresses are probed with a write of no data bytes, as at 0x48.
    EXPECT_THAT(on.transactions(), HasSubstr("S 0x48 W A | P"));

    // Each call breaks one rule: a range that runs backwards, a negative first address, a last
    // address past 0x7F, or a null buffer with room claimed.
    EXPECT_EQ(lptbus_bus_scan(on.bus(), 0x10, 0x0F, found.data(), 8), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_bus_scan(on.bus(), -1, 0x77, found.data(), 8), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_bus_scan(on.bus(), 0x08, 0x80, found.data(), 8), LPTBUS_ERROR_ARGUMENT);
    EXPECT_EQ(lptbus_bus_scan(on.bus(), 0x08, 0x77, nullptr, 8), LPTBUS_ERROR_ARGUMENT);
}

TEST(BusHandles, TheClassicDisplayOnABusKeepsItsOwnFlagAddressAndText)
{
    BenchBus on;
    ASSERT_EQ(on.opened(), LPTBUS_OK);
    // The host's exported classic globals are set to values that the bus's own classic state must
    // leave alone. They are checked at the end.
    lcd_BACKLIGHT = 0;
    lcd_ADRESS = 77;
    EXPECT_EQ(lptbus_bus_classic_init(on.bus()), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_classic_write_str(on.bus(), "Hello, bus"), 1);
    // "Hello, bus" has 10 characters, so the address after writing it is 10.
    EXPECT_EQ(lptbus_bus_classic_get_adress(on.bus()), 10);
    char text[32] = {};
    // Reads five characters from the start of row 0.
    EXPECT_EQ(lptbus_bus_classic_read_str(on.bus(), 5, 0, text), 1);
    EXPECT_STREQ(text, "Hello");
    int character = 0;
    // Position 7 of "Hello, bus" holds 'b'.
    EXPECT_EQ(lptbus_bus_classic_rchar(on.bus(), &character, 7), 1);
    EXPECT_EQ(character, 'b');
    EXPECT_EQ(lptbus_bus_classic_instr(on.bus(), 0xC0), 1);  // row 1
    EXPECT_EQ(lptbus_bus_classic_wchar(on.bus(), '!'), 1);
    EXPECT_THAT(on.picture(), StartsWith("+----------------+\n|Hello, bus      |\n|!               |\n"));
    EXPECT_EQ(lptbus_bus_classic_backlight(on.bus(), 0), 1);
    EXPECT_THAT(on.picture(), HasSubstr("backlight off"));
    // The default bus's exported data stay the host's.
    EXPECT_EQ(lcd_BACKLIGHT, 0);
    EXPECT_EQ(lcd_ADRESS, 77);
    EXPECT_STREQ(lcd_STRING, "");
    // Puts the host's address back to 0 for later tests in the same process.
    lcd_ADRESS = 0;
}

TEST(BusHandles, TheStreamedDriverOnABus)
{
    // A 20x4 display on a backpack at 0x27.
    BenchBus on("--lcd 0x27:backpack --geometry 20x4");
    ASSERT_EQ(on.opened(), LPTBUS_OK);
    lptbus_lcd_pins pins{};
    ASSERT_EQ(lptbus_lcd_wiring(LPTBUS_LCD_BACKPACK, &pins), LPTBUS_OK);
    lptbus_lcd lcd{};
    ASSERT_EQ(lptbus_lcd_setup(&lcd, 0x27, &pins, 20, 4), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_init(on.bus(), &lcd), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_print(on.bus(), &lcd, "Hi"), LPTBUS_OK);
    // Row 1, column 2, which is why the picture shows two spaces before "there".
    EXPECT_EQ(lptbus_bus_lcd_print_at(on.bus(), &lcd, 1, 2, "there"), LPTBUS_OK);
    int replaced = -1;
    EXPECT_EQ(lptbus_bus_lcd_print_utf8(on.bus(), &lcd, 2, 0, "25\u00B0C", -1, &replaced), LPTBUS_OK);
    // No character needed replacing: the degree sign has a code on the display.
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(lptbus_bus_lcd_set_cursor(on.bus(), &lcd, 3, 0), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_write(on.bus(), &lcd, "ab", 2), LPTBUS_OK);
    const unsigned char arrow[8] = {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04, 0x00};
    EXPECT_EQ(lptbus_bus_lcd_define_char(on.bus(), &lcd, 1, arrow), LPTBUS_OK);
    // The macro sizes the buffer for four display characters written out as UTF-8.
    char text[LPTBUS_LCD_UTF8_SIZE(4)] = {};
    EXPECT_EQ(lptbus_bus_lcd_read_utf8(on.bus(), &lcd, 2, 0, 4, text, sizeof text), LPTBUS_OK);
    EXPECT_STREQ(text, "25\u00B0C");
    char codes[3] = {};
    EXPECT_EQ(lptbus_bus_lcd_read(on.bus(), &lcd, 3, 0, codes, 2), LPTBUS_OK);
    EXPECT_STREQ(codes, "ab");
    // Row 3 of a 20x4 display starts at 0x54. The last call read two cells there, leaving the
    // address at 0x56.
    EXPECT_EQ(lptbus_bus_lcd_address(on.bus(), &lcd), 0x56);
    EXPECT_EQ(lptbus_bus_lcd_cursor(on.bus(), &lcd, 1), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_blink(on.bus(), &lcd, 1), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_entry(on.bus(), &lcd, 1), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_autoscroll(on.bus(), &lcd, 0), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_home(on.bus(), &lcd), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_scroll(on.bus(), &lcd, 1), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_scroll(on.bus(), &lcd, 0), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_backlight(on.bus(), &lcd, 0), LPTBUS_OK);
    // With the backlight off, the picture still shows the text written earlier.
    EXPECT_THAT(on.picture(), StartsWith("+--------------------+\n|Hi                  |\n|  there             |\n"));
    EXPECT_EQ(lptbus_bus_lcd_display(on.bus(), &lcd, 0), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_lcd_clear(on.bus(), &lcd), LPTBUS_OK);
}

TEST(BusHandles, ThePortNameSaysWhereTheBusIs)
{
    BenchBus on;
    ASSERT_EQ(on.opened(), LPTBUS_OK);
    char name[64] = "x";
    EXPECT_EQ(lptbus_bus_port_name(on.bus(), name, sizeof name), LPTBUS_OK);
    EXPECT_STREQ(name, "") << "services of the host's: no port of the system's";
    // A buffer size of 0 is an argument error.
    EXPECT_EQ(lptbus_bus_port_name(on.bus(), name, 0), LPTBUS_ERROR_ARGUMENT);
}

TEST(BusHandles, RecoveryOnABus)
{
    BenchBus on;
    ASSERT_EQ(on.opened(), LPTBUS_OK);
    lptbus_i2c_recovery found{};
    EXPECT_EQ(lptbus_bus_recover(on.bus(), &found), LPTBUS_OK);
    EXPECT_EQ(found.port, 0x378);
    EXPECT_EQ(found.state, LPTBUS_BUS_FREE);
    // The fault holds SDA low for 3 clocks. Recovery clocks it free, so it reports FREED with 3
    // clocks released.
    ASSERT_EQ(lptbus_bench_set_faults(on.bench(), "--sda-held-clocks 3"), LPTBUS_OK);
    EXPECT_EQ(lptbus_bus_recover(on.bus(), &found), LPTBUS_OK);
    EXPECT_EQ(found.state, LPTBUS_BUS_FREED);
    EXPECT_EQ(found.released, 3);
}

}  // namespace
