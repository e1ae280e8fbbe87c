// What each display and bus operation costs on the wire: port accesses by
// register and direction, expander transactions and sleeps, with the display
// ready at once and, for the streamed display driver, a clock that moves on
// 1 us with every port access. One more or one fewer access is a change of
// the protocol.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "fake_port.h"
#include "port/registers.h"
#include "scripted_bus.h"

namespace lptbus::test {
namespace {

constexpr int kTextLength = 16;
constexpr int kSmallRows = 2;
constexpr int kLargeColumns = 20;
constexpr int kLargeRows = 4;
constexpr int kFirstRowAddress = 0x00;
constexpr int kSetAddressRow0 = 0x80;
constexpr int kDisplayAddress = 0x38;  // the expander at sub-address 0
constexpr unsigned long long kNsPerAccess = 1000;
constexpr const char *kRowText = "0123456789ABCDEFGHIJ";

// Accesses per register (data, status, control) in each direction.
using PerRegister = std::array<int, port::kControlOffset + 1>;

struct Cost {
    PerRegister reads{};
    PerRegister writes{};
    int transactions = 0;
    int sleeps = 0;

    int accesses() const
    {
        int total = 0;
        for (std::size_t r = 0; r < reads.size(); ++r) total += reads[r] + writes[r];
        return total;
    }
    bool operator==(const Cost &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Cost &cost)
{
    return out << "reads D/S/C " << cost.reads[0] << '/' << cost.reads[1] << '/' << cost.reads[2]
               << ", writes D/S/C " << cost.writes[0] << '/' << cost.writes[1] << '/' << cost.writes[2]
               << " (" << cost.accesses() << " accesses), " << cost.transactions << " transactions, "
               << cost.sleeps << " sleeps";
}

struct Operation {
    const char *name;
    int delay;
    std::function<void()> run;
    Cost cost;
    std::function<void()> before = [] {};  // brings the bus to where the operation belongs
    bool stretch_free = false;  // SCL is not read back (lptbus_set_clock_stretching(0))
};

void PrintTo(const Operation &operation, std::ostream *out)
{
    *out << operation.name << " at delay " << operation.delay;
    if (operation.stretch_free) *out << ", stretch-free";
}

void nothing_before() {}
void in_transaction() { iic_start(); }
void after_a_byte()
{
    iic_start();
    iic_send_byte(0x70);
}

char text[32];
int value;
lptbus_lcd streamed;

// The streamed driver on a display of this size, initialised.
void streamed_display(int columns, int rows)
{
    lptbus_lcd_pins pins;
    lptbus_lcd_wiring(LPTBUS_LCD_CLASSIC, &pins);
    lptbus_lcd_setup(&streamed, kDisplayAddress, &pins, columns, rows);
    lptbus_lcd_init(&streamed);
}
void streamed_16x2() { streamed_display(kTextLength, kSmallRows); }
void streamed_20x4() { streamed_display(kLargeColumns, kLargeRows); }

void streamed_screen(int columns, int rows)
{
    const std::string row_text(kRowText, static_cast<std::size_t>(columns));
    for (int row = 0; row < rows; ++row) lptbus_lcd_print_at(&streamed, row, 0, row_text.c_str());
}

// Each row: the operation at a port delay, then its reads and its writes
// {data, status, control}, expander transactions and sleeps. At delay 0 an
// expander transaction is 85 accesses and a display character 1,190 the
// classic way, 226 streamed.
const Operation kOperations[] = {
    {"iic_start", 0, [] { iic_start(); },
     {{0, 1, 0}, {4, 0, 0}, 1, 0}},
    {"iic_start", 3, [] { iic_start(); },
     {{18, 1, 0}, {4, 0, 0}, 1, 0}},
    {"iic_send_byte", 0, [] { iic_send_byte(0x70); },
     {{0, 10, 0}, {27, 0, 1}, 0, 0}, in_transaction},
    {"iic_send_byte", 3, [] { iic_send_byte(0x70); },
     {{84, 10, 0}, {27, 0, 1}, 0, 0}, in_transaction},
    {"iic_read_byte", 0, [] { iic_read_byte(1); },
     {{0, 17, 0}, {21, 0, 0}, 0, 0}, after_a_byte},
    {"iic_read_byte", 3, [] { iic_read_byte(1); },
     {{66, 17, 0}, {21, 0, 0}, 0, 0}, after_a_byte},
    {"iic_stop", 0, [] { iic_stop(); },
     {{0, 1, 0}, {3, 0, 0}, 0, 0}, after_a_byte},
    {"iic_stop", 3, [] { iic_stop(); },
     {{12, 1, 0}, {3, 0, 0}, 0, 0}, after_a_byte},
    {"iic_tx_pcf8574", 0, [] { iic_tx_pcf8574(0x55, 0); },
     {{0, 22, 0}, {61, 0, 2}, 1, 0}},
    {"_iic_rx_pcf8574", 0, [] { _iic_rx_pcf8574(&value, 0); },
     {{0, 29, 0}, {55, 0, 1}, 1, 0}},
    {"lcd_wchar", 0, [] { lcd_wchar('A'); },
     {{0, 322, 0}, {842, 0, 26}, 14, 1}},
    {"lcd_instr", 0, [] { lcd_instr(kSetAddressRow0); },
     {{0, 322, 0}, {842, 0, 26}, 14, 1}},
    {"lcd_rchar", 0, [] { lcd_rchar(&value, kFirstRowAddress); },
     {{0, 702, 0}, {1794, 0, 54}, 30, 2}},
    {"lcd_read_str_1", 0, [] { lcd_read_str(1, kFirstRowAddress, text); },
     {{0, 1024, 0}, {2636, 0, 80}, 44, 3}},
    {"lcd_read_str_16", 0, [] { lcd_read_str(kTextLength, kFirstRowAddress, text); },
     {{0, 16384, 0}, {42176, 0, 1280}, 704, 48}},
    {"lcd_write_str_16", 0, [] { lcd_write_str("0123456789ABCDEF"); },
     {{0, 5152, 0}, {13472, 0, 416}, 224, 16}},
    {"lcd_init", 0, [] { lcd_init(); },
     {{0, 2218, 0}, {5845, 0, 182}, 97, 10}},
    {"lcd_backlight", 0, [] { lcd_backlight(1); },
     {{0, 22, 0}, {61, 0, 2}, 1, 0}},
    {"lptbus_lcd_print_1", 0, [] { lptbus_lcd_print(&streamed, "A"); },
     {{0, 56, 0}, {169, 0, 1}, 1, 0}, streamed_16x2},
    {"lptbus_lcd_print_1", 4, [] { lptbus_lcd_print(&streamed, "A"); },
     {{712, 56, 0}, {169, 0, 1}, 1, 0}, streamed_16x2},
    {"lptbus_lcd_print_at_16", 0, [] { streamed_screen(kTextLength, 1); },
     {{0, 632, 0}, {1897, 0, 1}, 1, 0}, streamed_16x2},
    {"lptbus_lcd_print_at_16", 4, [] { streamed_screen(kTextLength, 1); },
     {{7880, 632, 0}, {1897, 0, 1}, 1, 0}, streamed_16x2},
    {"streamed_screen_16x2", 0, [] { streamed_screen(kTextLength, kSmallRows); },
     {{0, 1273, 0}, {3821, 0, 2}, 2, 0}, streamed_16x2},
    {"streamed_screen_20x4", 0, [] { streamed_screen(kLargeColumns, kLargeRows); },
     {{0, 3131, 0}, {9397, 0, 4}, 4, 0}, streamed_20x4},
    // The same without the read-back of SCL: every clock one status read
    // fewer, but a newer call's transaction reads the lines once before its
    // START to see the bus free. A streamed byte is 28 accesses at delay 0
    // (36 with the read-back), a 16-character row 1,969 (2,530).
    {"iic_start", 0, [] { iic_start(); },
     {{0, 0, 0}, {4, 0, 0}, 1, 0}, nothing_before, true},
    {"iic_send_byte", 0, [] { iic_send_byte(0x70); },
     {{0, 1, 0}, {27, 0, 1}, 0, 0}, in_transaction, true},
    {"iic_send_byte", 3, [] { iic_send_byte(0x70); },
     {{84, 1, 0}, {27, 0, 1}, 0, 0}, in_transaction, true},
    {"iic_read_byte", 0, [] { iic_read_byte(1); },
     {{0, 8, 0}, {21, 0, 0}, 0, 0}, after_a_byte, true},
    {"iic_stop", 0, [] { iic_stop(); },
     {{0, 0, 0}, {3, 0, 0}, 0, 0}, after_a_byte, true},
    {"iic_tx_pcf8574", 0, [] { iic_tx_pcf8574(0x55, 0); },
     {{0, 2, 0}, {61, 0, 2}, 1, 0}, nothing_before, true},
    {"lcd_wchar", 0, [] { lcd_wchar('A'); },
     {{0, 42, 0}, {842, 0, 26}, 14, 1}, nothing_before, true},
    {"lptbus_lcd_print_1", 0, [] { lptbus_lcd_print(&streamed, "A"); },
     {{0, 7, 0}, {169, 0, 1}, 1, 0}, streamed_16x2, true},
    {"lptbus_lcd_print_at_16", 0, [] { streamed_screen(kTextLength, 1); },
     {{0, 71, 0}, {1897, 0, 1}, 1, 0}, streamed_16x2, true},
    {"lptbus_lcd_print_at_16", 4, [] { streamed_screen(kTextLength, 1); },
     {{7880, 71, 0}, {1897, 0, 1}, 1, 0}, streamed_16x2, true},
    {"streamed_screen_16x2", 0, [] { streamed_screen(kTextLength, kSmallRows); },
     {{0, 143, 0}, {3821, 0, 2}, 2, 0}, streamed_16x2, true},
};

// A transaction is counted at its START: "S 70 A 38 A P".
int starts_in(const std::string &line)
{
    int starts = 0;
    for (std::size_t at = line.find('S'); at != std::string::npos; at = line.find('S', at + 1)) ++starts;
    return starts;
}

class AccessCount : public OpenPortTest, public ::testing::WithParamInterface<Operation> {
protected:
    AccessCount() { lptbus_set_clock(elapsed_ns, this); }
    ~AccessCount() override
    {
        lptbus_set_clock(nullptr, nullptr);
        lptbus_set_clock_stretching(1);
    }

    static unsigned long long elapsed_ns(void *context)
    {
        const auto &self = *static_cast<const AccessCount *>(context);
        return (self.taken_ + self.port.accesses.size()) * kNsPerAccess;
    }

    std::vector<Access> take_accesses()
    {
        std::vector<Access> taken = port.take();
        taken_ += taken.size();
        return taken;
    }

    Cost measure(const Operation &operation)
    {
        set_port_delay(operation.delay);
        lptbus_set_clock_stretching(operation.stretch_free ? 0 : 1);
        operation.before();
        take_accesses();
        port.sleeps.clear();
        bus.take_transactions();
        operation.run();
        Cost cost;
        for (const Access &access : take_accesses()) {
            auto &counts = access.kind == Access::Read ? cost.reads : cost.writes;
            ++counts[static_cast<std::size_t>(access.address - FakePort::kLpt1)];
        }
        for (const std::string &line : bus.take_transactions()) cost.transactions += starts_in(line);
        cost.sleeps = static_cast<int>(port.sleeps.size());
        return cost;
    }

    ScriptedBus bus{port};
    Expander &chip = bus.add_expander(0);
    ScriptedDisplay display{chip};
    std::uint64_t taken_ = 0;  // accesses before the ones in the port's log
};

TEST_P(AccessCount, IsExactlyAsBefore)
{
    const Operation &operation = GetParam();
    EXPECT_EQ(measure(operation), operation.cost) << operation.name << " at delay " << operation.delay;
}

std::string operation_name(const ::testing::TestParamInfo<Operation> &operation)
{
    return std::string(operation.param.name) + "_delay" + std::to_string(operation.param.delay) +
           (operation.param.stretch_free ? "_stretch_free" : "");
}

INSTANTIATE_TEST_SUITE_P(Operations, AccessCount, ::testing::ValuesIn(kOperations), operation_name);

}  // namespace
}  // namespace lptbus::test
