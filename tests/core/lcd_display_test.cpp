// The display operations, as the display's expander sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_port.h"
#include "lcd/link.h"
#include "scripted_bus.h"

namespace lptbus::test {
namespace {

constexpr int kPinBacklight = 0x08;

class LcdTest : public OpenPortTest {
protected:
    void SetUp() override
    {
        OpenPortTest::SetUp();
        lcd_BACKLIGHT = 1;
    }
    // Bytes written to the display's expander, without those of busy polls.
    std::vector<int> written_outside_polls() const
    {
        std::vector<int> bytes;
        for (int byte : chip.received) {
            if ((byte & 0x02) == 0) bytes.push_back(byte);  // R/W low: a write to the display
        }
        return bytes;
    }
    // Instruction bytes (RS 0, R/W 0), put together from their two halves.
    std::vector<int> instructions() const
    {
        std::vector<int> halves;
        const auto &bytes = chip.received;
        for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
            if ((bytes[i] & 0x07) == 0 && bytes[i + 1] == (bytes[i] | 1) && bytes[i + 2] == bytes[i]) {
                halves.push_back(bytes[i] >> 4);
                i += 2;
            }
        }
        std::vector<int> joined;
        for (std::size_t i = 0; i + 1 < halves.size(); i += 2)
            joined.push_back(halves[i] << 4 | halves[i + 1]);
        return joined;
    }
    std::size_t transactions() const { return bus.transactions().size(); }

    ScriptedBus bus{port};
    Expander &chip = bus.add_expander(0);
    ScriptedDisplay display{chip};
};

TEST_F(LcdTest, CharacterAfterPollAsTwoHalvesWithRsHigh)
{
    EXPECT_EQ(lcd_wchar('H'), 1);
    EXPECT_EQ(written_outside_polls(),
              (std::vector<int>{0x4C, 0x4D, 0x4C, 0x8C, 0x8D, 0x8C}));
    EXPECT_EQ(transactions(), 14u);
    EXPECT_EQ(port.sleeps, std::vector<int>{0});
}

TEST_F(LcdTest, OnlyTheLowEightBitsReachTheDisplay)
{
    for (const int instruction : {0x1A8, static_cast<int>(0xFFFFFFA8u)}) {
        chip.received.clear();
        lcd_instr(instruction);
        EXPECT_EQ(written_outside_polls(),
                  (std::vector<int>{0xA8, 0xA9, 0xA8, 0x88, 0x89, 0x88})) << instruction;
    }
}

TEST_F(LcdTest, ABusyDisplayGetsNothing)
{
    display.status = 0x80;
    EXPECT_EQ(lcd_instr(0x01), 0);
    EXPECT_EQ(lcd_wchar('A'), 0);
    EXPECT_TRUE(written_outside_polls().empty());
}

TEST_F(LcdTest, ResultIsTheAcknowledgeOfTheLastWrite)
{
    chip.data_acks.assign(11, true);  // six writes of the poll, five of the character
    chip.data_acks.push_back(false);
    EXPECT_EQ(lcd_wchar('A'), 0);
}

TEST_F(LcdTest, FirstInitKeepsTheBacklightOnThroughout)
{
    lcd_BACKLIGHT = 0;
    lcd::lcd_address = 0x45;
    lcd_ADRESS = 7;
    lcd_init();
    ASSERT_EQ(transactions(), 97u);
    EXPECT_EQ(chip.received.front(), 0x08);
    for (const int byte : chip.received) EXPECT_NE(byte & kPinBacklight, 0) << std::hex << byte;
    const std::vector<int> nibbles(chip.received.begin() + 1, chip.received.begin() + 13);
    EXPECT_EQ(nibbles, (std::vector<int>{0x38, 0x39, 0x38, 0x38, 0x39, 0x38, 0x38, 0x39, 0x38,
                                         0x28, 0x29, 0x28}));
    chip.received.erase(chip.received.begin(), chip.received.begin() + 13);
    EXPECT_EQ(instructions(), (std::vector<int>{0x28, 0x08, 0x01, 0x02, 0x06, 0x0E}));
    EXPECT_EQ(port.sleeps, (std::vector<int>{15, 5, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lcd_BACKLIGHT, 1);
    EXPECT_EQ(lcd_ADRESS, 0);
    EXPECT_EQ(lcd::lcd_address, 0);
}

TEST(LcdWithoutExpander, InitRunsToItsEndAndSetsItsVariables)
{
    FakePort port;
    ScriptedBus bus{port};
    ASSERT_EQ(init_iic(1), 0x378);
    lcd_ADRESS = 9;
    lcd::lcd_address = 9;
    lcd_init();
    EXPECT_EQ(lcd_BACKLIGHT, 1);
    EXPECT_EQ(lcd_ADRESS, 0);
    EXPECT_EQ(lcd::lcd_address, 0);
    EXPECT_EQ(lcd_backlight(1), 0);
    int character = 5;
    EXPECT_EQ(lcd_rchar(&character, 0), 0);
    EXPECT_EQ(character, 0);
    char text[8] = "xyz";
    EXPECT_EQ(lcd_read_str(3, 0, text), 1);
    EXPECT_STREQ(text, "");
}

TEST_F(LcdTest, WriteStringSendsAtMostSixteenCharacters)
{
    struct Case { std::size_t length; std::size_t written; };
    for (const Case c : {Case{0, 0}, Case{16, 16}, Case{17, 16}, Case{40, 16}}) {
        chip.received.clear();
        const std::string text(c.length, 'a');
        EXPECT_EQ(lcd_write_str(text.c_str()), 1);
        EXPECT_EQ(written_outside_polls().size(), 6 * c.written) << c.length;
    }
}

TEST_F(LcdTest, HighCharacterCodesCrossUnchanged)
{
    lcd_write_str("\xDF");
    EXPECT_EQ(written_outside_polls(), (std::vector<int>{0xDC, 0xDD, 0xDC, 0xFC, 0xFD, 0xFC}));
}

TEST_F(LcdTest, NullStringSendsNothing)
{
    EXPECT_EQ(lcd_write_str(nullptr), 1);
    EXPECT_EQ(transactions(), 0u);
}

TEST_F(LcdTest, ReadCharacterSetsTheAddressThenReadsBothHalves)
{
    display.data = {0x6B};
    int character = -1;
    EXPECT_EQ(lcd_rchar(&character, 0x45), 1);
    EXPECT_EQ(character, 0x6B);
    EXPECT_EQ(instructions(), std::vector<int>{0xC5});
    EXPECT_EQ(transactions(), 30u);
    EXPECT_EQ(port.sleeps, (std::vector<int>{0, 0}));
}

TEST_F(LcdTest, ReadCharacterIntoNullMakesTheSameTraffic)
{
    display.data = {0x6B};
    EXPECT_EQ(lcd_rchar(nullptr, 0x45), 1);
    EXPECT_EQ(transactions(), 30u);
}

TEST_F(LcdTest, ReadCharacterWhoseSecondPollGivesUpKeepsTheInteger)
{
    display.statuses = {0x00};
    for (int i = 0; i < 10; ++i) display.statuses.push_back(0x80);
    display.statuses.push_back(0x00);
    int character = 0x77;
    EXPECT_EQ(lcd_rchar(&character, 0), 1);
    EXPECT_EQ(character, 0x77);
}

TEST_F(LcdTest, ReadStringSetsEachAddressTwice)
{
    display.data = {'a', 'b', 'c'};
    char text[8] = {};
    EXPECT_EQ(lcd_read_str(3, 0x40, text), 1);
    EXPECT_EQ(instructions(), (std::vector<int>{0xC0, 0xC1, 0xC1, 0xC2, 0xC2, 0xC3}));
    EXPECT_STREQ(text, "abc");
    EXPECT_STREQ(lcd_STRING, "abc");
    EXPECT_EQ(transactions(), 3 * 44u);
    EXPECT_EQ(port.sleeps.size(), 9u);
}

TEST_F(LcdTest, ReadStringWithoutCharactersOnlyTerminates)
{
    for (const int count : {0, -1}) {
        std::strcpy(lcd_STRING, "old");
        char text[4] = "xyz";
        EXPECT_EQ(lcd_read_str(count, 0, text), 1);
        EXPECT_EQ(transactions(), 0u);
        EXPECT_EQ(text[0], '\0');
        EXPECT_EQ(text[1], 'y') << "only the terminator is copied";
        EXPECT_EQ(lcd_STRING[0], '\0');
        EXPECT_EQ(lcd_STRING[1], 'l');
    }
}

TEST_F(LcdTest, ReadStringStopsAtThirtyOneCharacters)
{
    display.data.assign(40, 'q');
    char text[64] = {};
    std::memset(text, '#', sizeof text - 1);
    EXPECT_EQ(lcd_read_str(40, 0, text), 1);
    EXPECT_EQ(std::string(text), std::string(31, 'q'));
    EXPECT_EQ(lcd_STRING[31], '\0');
    EXPECT_EQ(instructions().back(), 0x80 + 31);
}

TEST_F(LcdTest, CharacterCodeZeroEndsTheCopyButNotTheBuffer)
{
    display.data = {'a', 0, 'c'};
    char text[8] = "zzzzzzz";
    lcd_read_str(3, 0, text);
    EXPECT_STREQ(text, "a");
    EXPECT_EQ(std::string(lcd_STRING, 4), std::string("a\0c\0", 4));
}

TEST_F(LcdTest, SkippedReadsRepeatThePreviousCharacterOrStartFromZero)
{
    // Statuses per poll: address instruction, read, next address instruction.
    auto give_up_once = [this] {
        display.statuses.push_back(0x00);
        for (int i = 0; i < 10; ++i) display.statuses.push_back(0x80);
        display.statuses.push_back(0x00);
    };
    auto ready = [this] { for (int i = 0; i < 3; ++i) display.statuses.push_back(0x00); };
    give_up_once();
    ready();
    ready();
    give_up_once();
    display.data = {'x', 'y'};
    char text[8] = {};
    lcd_read_str(4, 0, text);
    EXPECT_EQ(std::string(lcd_STRING, 5), std::string("\0xyy\0", 5));
}

TEST_F(LcdTest, ReadStringIntoNullStillFillsTheBuffer)
{
    display.data = {'o', 'k'};
    EXPECT_EQ(lcd_read_str(2, 0, nullptr), 1);
    EXPECT_STREQ(lcd_STRING, "ok");
}

TEST_F(LcdTest, BacklightStoresItsSwitchAndWritesOneWholeByte)
{
    EXPECT_EQ(lcd_backlight(2), 1);
    EXPECT_EQ(lcd_BACKLIGHT, 2);
    EXPECT_EQ(lcd_backlight(0), 1);
    EXPECT_EQ(lcd_BACKLIGHT, 0);
    EXPECT_EQ(chip.received, (std::vector<int>{0x08, 0x00}));
    EXPECT_EQ(transactions(), 2u);
}

TEST_F(LcdTest, BacklightTwoStaysOnAtTheNextCharacter)
{
    lcd_backlight(2);
    chip.received.clear();
    lcd_wchar('H');
    for (const int byte : chip.received) EXPECT_NE(byte & kPinBacklight, 0) << std::hex << byte;
}

}  // namespace
}  // namespace lptbus::test
