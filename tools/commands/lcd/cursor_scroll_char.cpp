/*
 * Adds the lcd verbs that call single Display operations: six two-word switches, cursor-to, home
 * and char. Each callback only stores an action in choice.action. The display is made by
 * make_display inside the action, so it is made only when the action runs with a Session.
 * add_switch shares one pattern across the switches. It binds a pointer to a Display member taking
 * a bool, and the second of the two words passes true.
 */
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "base/numbers.h"
#include "commands/lcd/cursor_scroll_char.h"
#include "display/display.h"
#include "display/layout.h"
#include "lcd/instructions.h"

namespace lptbus::tool {

namespace {

using lcd::kCgramRowDots;
using lcd::kCustomCharacters;
// Used both for ROWS' expected count and for define_character's size check, so the two agree.
constexpr int kCharacterRows = lcd::kCgramRowsPerCharacter;

using Switch = void (Display::*)(bool);

// A verb that takes one of two words and hands false or true to the display.
void add_switch(CLI::App& lcd_command, CommandChoice& choice, const std::string& name, const std::string& help,
                const std::array<std::string, 2>& off_on, Switch call)
{
    auto word = std::make_shared<std::string>();
    auto* cmd = lcd_command.add_subcommand(name, help);
    cmd->add_option("STATE", *word, off_on[1] + " or " + off_on[0])
        ->required()
        ->check(CLI::IsMember({off_on[0], off_on[1]}));
    cmd->callback([&choice, word, off_on, call] {
        // off_on is captured by value in both lambdas, so the array copy survives after
        // add_switch's reference parameter is gone.
        choice.action = [word, off_on, call](Session& s) {
            ((*make_display(s)).*call)(*word == off_on[1]);
            return kExitOk;
        };
    });
}

struct CharacterArgs {
    int index = 0;
    std::vector<int> rows;
};

int define_character(Session& session, const CharacterArgs& args)
{
    // A second check on the row count, thrown as a setup error; seven rows given makes the message
    // end "not 7".
    if (args.rows.size() != kCharacterRows) {
        throw setup_error("char takes " + std::to_string(kCharacterRows) + " rows, not " +
                          std::to_string(args.rows.size()));
    }
    std::array<unsigned char, kCharacterRows> rows{};
    // Each row was already limited to 0 through kCgramRowDots by the ROWS transform, so the
    // narrowing cast keeps the value.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>(args.rows[i]);
    make_display(session)->define_character(args.index, rows);
    return kExitOk;
}

}  // namespace

void add_lcd_driver_commands(CLI::App& lcd, CommandChoice& choice)
{
    add_switch(lcd, choice, "cursor", "Show or hide the underline cursor", {"off", "on"}, &Display::cursor);
    add_switch(lcd, choice, "blink", "Blink the cursor's cell, or stop", {"off", "on"}, &Display::blink);
    add_switch(lcd, choice, "scroll", "Shift the whole display one position", {"left", "right"}, &Display::scroll);
    add_switch(lcd, choice, "display", "Show or hide the text (the display's memory keeps it)", {"off", "on"},
               &Display::show_text);
    // The pair is {"rtl", "ltr"}, so ltr, the second word, passes true to Display::direction.
    add_switch(lcd, choice, "direction", "Text runs left to right (ltr) or right to left (rtl) from the cursor",
               {"rtl", "ltr"}, &Display::direction);
    add_switch(lcd, choice, "autoscroll",
               "Shift the whole display with each character written, so the text scrolls past the cursor",
               {"off", "on"}, &Display::autoscroll);

    auto cell = std::make_shared<std::string>();
    auto* cursor_to = lcd.add_subcommand(
        "cursor-to", "Move the cursor to ROW,COL, row first (Arduino's setCursor(col, row) takes the column first)");
    cursor_to->add_option("CELL", *cell, "ROW,COL: row and column, from 0, e.g. 1,3")->required()->check(cell_position());
    cursor_to->callback([&choice, cell] {
        choice.action = [cell](Session& s) {
            // cell_position has checked CELL at parse time; a failed parse here would fall back to
            // a default CellPosition.
            const CellPosition at = parse_cell(*cell).value_or(CellPosition{});
            make_display(s)->cursor_to(at.row, at.column);
            return kExitOk;
        };
    });

    lcd.add_subcommand("home", "Cursor to row 0, column 0, and the display unshifted")->callback([&choice] {
        choice.action = [](Session& s) {
            make_display(s)->home();
            return kExitOk;
        };
    });

    auto args = std::make_shared<CharacterArgs>();
    auto* character = lcd.add_subcommand("char", "Define custom character N (code N, 0-7) from eight rows of dots");
    character->add_option("N", args->index, "Character 0-7")
        ->required()
        ->transform(number_in(0, kCustomCharacters - 1, "character"));
    character->add_option("ROWS", args->rows, "Eight rows, top first, 0x00-0x1f each (bit 4 the leftmost dot)")
        ->required()
        ->expected(kCharacterRows)
        ->transform(number_in(0, kCgramRowDots, "row"));
    character->callback([&choice, args] {
        // args is captured as the shared pointer, so the action reads the parsed index and rows
        // when it runs.
        choice.action = [args](Session& s) { return define_character(s, *args); };
    });
}

}  // namespace lptbus::tool
