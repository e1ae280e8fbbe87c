// lcd ...: the HD44780 display on --lcd, whichever engine drives it (see
// display/display.h).
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "base/errors.h"
#include "base/numbers.h"
#include "bus/expander_address.h"
#include "commands/commands.h"
#include "commands/lcd/cursor_scroll_char.h"
#include "commands/lcd/show.h"
#include "display/display.h"
#include "display/layout.h"
#include "display/text.h"

namespace lptbus::tool {

namespace {

// Builds the lcd command group and requires exactly one subcommand. Each subcommand's callback
// stores an action through set_action. The action later makes the display with make_display and
// calls one operation on it. Print first converts TEXT to display codes through the session's
// character ROM and refuses broken escapes and invalid UTF-8. It takes the position from --at when
// given, otherwise from --row and --col. It then writes or streams the codes and warns afterwards
// about replaced characters and text past the row's end. PrintArgs holds print's words; at, when
// set, overrides row and column.
struct PrintArgs {
    std::string text;
    std::optional<int> row;
    std::optional<int> column;
    std::string at;  // ROW,COL
    bool stream = false;
};

// The display does not wrap: text past a row's end goes to memory that row
// does not show. Printed at the cursor, whose column the tool does not know
// without asking the display, at least what a whole row cannot hold is lost.
void warn_past_row_end(Session& session, std::size_t length, std::optional<int> row, std::optional<int> column)
{
    const sim::Geometry geometry = session.geometry();
    // Only when neither row nor column was given is the cursor's unknown column treated as 0,
    // which makes the count a lower bound.
    const bool at_cursor = !row && !column;
    // Room runs from the column to the row's end: on a 16-column display at column 10, a
    // 9-character text has room 6 and warns that 3 did not fit.
    const std::size_t room = static_cast<std::size_t>(geometry.columns - column.value_or(0));
    if (length <= room) return;
    std::string message = at_cursor ? "at least " : "";
    message += std::to_string(length - room);
    message += " of the text's ";
    message += std::to_string(length);
    message += " characters did not fit in ";
    if (at_cursor) {
        message += "the cursor's row";
    } else {
        message += "row ";
        message += std::to_string(row.value_or(0));
        message += " from column ";
        message += std::to_string(column.value_or(0));
    }
    message += " of the ";
    message += geometry.name();
    message += " display and are not shown there (the display does not wrap to the next row)";
    session.warn(message);
}

int print(Session& session, const PrintArgs& args)
{
    // A missing result means a broken escape; invalid_utf8, when set, marks where the UTF-8
    // breaks.
    const auto codes = text_to_codes(args.text, session.lcd().rom);
    if (!codes) throw setup_error("TEXT '" + args.text + "' has a broken escape: write \\xHH or \\\\");
    if (codes->invalid_utf8) throw setup_error(invalid_utf8_message(args.text, *codes->invalid_utf8));
    // A view into codes->codes, which stays alive for the rest of the function.
    const std::string_view bytes = codes->codes;
    std::optional<int> row = args.row;
    std::optional<int> column = args.column;
    // --at excludes --row and --col at parse time, so it never has to be merged with them.
    if (!args.at.empty()) {
        const CellPosition cell = parse_cell(args.at).value_or(CellPosition{});
        row = cell.row;
        column = cell.column;
    }
    if (args.stream) {
        make_display(session)->stream_text(bytes, row, column);
    } else {
        make_display(session)->write_text(bytes, row, column);
    }
    // The warnings come after the write, so replaced or overflowing characters are still sent; the
    // length checked is the codes' length, so "\x41" counts as 1.
    if (codes->replaced > 0) session.warn(replaced_warning(codes->replaced, session.lcd().rom_name()));
    warn_past_row_end(session, bytes.size(), row, column);
    return kExitOk;
}

struct ReadArgs {
    int address = 0;
    std::optional<int> count;
};

int read(Session& session, const ReadArgs& args)
{
    // Without COUNT, one row is read, capped at kMaxReadCount: a 20-column display reads 20 unless
    // the cap is smaller.
    const int count = args.count.value_or(std::min(session.geometry().columns, kMaxReadCount));
    // Read first: the busy poll may print on the console, and that belongs
    // before the quoted text, not inside it.
    const std::string text = make_display(session)->read_text(args.address, count);
    // Converted back through the same ROM that print uses.
    session.out() << '"' << codes_to_text(text, session.lcd().rom) << "\"\n";
    return kExitOk;
}

int init(Session& session)
{
    make_display(session)->init();
    return kExitOk;
}

int clear(Session& session)
{
    make_display(session)->clear();
    return kExitOk;
}

int command(Session& session, int byte)
{
    make_display(session)->instruction(byte);
    return kExitOk;
}

int backlight(Session& session, bool on)
{
    make_display(session)->backlight(on);
    return kExitOk;
}

int address(Session& session)
{
    const int counter = make_display(session)->address_counter();
    session.out() << hex_byte(counter);
    // Row and column are printed only when cell_at maps the counter to a visible cell; any other
    // address prints the hex alone.
    if (const auto cell = cell_at(session.geometry(), counter)) {
        session.out() << " (row " << cell->row << ", column " << cell->column << ")";
    }
    session.out() << '\n';
    return kExitOk;
}

void set_action(CommandChoice& choice, Action action)
{
    choice.action = std::move(action);
}

}  // namespace

void add_lcd_commands(CLI::App& app, CommandChoice& choice)
{
    auto* lcd = app.add_subcommand("lcd", "The display on the --lcd expander (default: sub-address 0)");
    // Exactly one verb must follow lcd.
    lcd->require_subcommand(1);

    lcd->add_subcommand("init", "Initialise the display: 4-bit mode, 2 lines, cleared, display and cursor on")
        ->callback([&choice] { set_action(choice, init); });

    auto print_args = std::make_shared<PrintArgs>();
    auto* print_cmd = lcd->add_subcommand("print", "Write text at the cursor, or at --at ROW,COL (or --row/--col)");
    std::string text_help = "Text, at most ";
    text_help += std::to_string(kMaxText);
    text_help += " characters of UTF-8, shown in the display's character ROM (A00, or A02 with --lcd ADDRESS:a02);";
    text_help += " \\xHH for any code, \\\\ for a backslash";
    print_cmd->add_option("TEXT", print_args->text, text_help)->required()->check(text_length());
    auto* row = print_cmd->add_option("--row", print_args->row, "Row, from 0")
                    ->transform(number_in(0, kMaxDdramAddress, "row"));
    auto* col = print_cmd->add_option("--col", print_args->column, "Column, from 0")
                    ->transform(number_in(0, kMaxDdramAddress, "column"));
    // --at takes the place of --row and --col, and CLI11 refuses it alongside either one.
    print_cmd->add_option("--at", print_args->at, "Row and column, from 0, e.g. 1,3")
        ->check(cell_position())
        ->excludes(row)
        ->excludes(col);
    print_cmd->add_flag("--stream", print_args->stream,
                        "Write through the streamed driver (one transaction, no busy poll), on any --lcd");
    print_cmd->callback([&choice, print_args] {
        set_action(choice, [print_args](Session& s) { return print(s, *print_args); });
    });

    auto read_args = std::make_shared<ReadArgs>();
    auto* read_cmd = lcd->add_subcommand("read", "Read characters back from the display's memory");
    read_cmd->add_option("ADDR", read_args->address, "First DDRAM address (row 1 starts at 0x40)")
        ->transform(number_in(0, kMaxDdramAddress, "address"));
    // Optional: left empty, read picks the one-row default.
    read_cmd->add_option("COUNT", read_args->count, "How many, 1-31 (default: one row)")
        ->transform(number_in(1, kMaxReadCount, "count"));
    read_cmd->callback([&choice, read_args] {
        set_action(choice, [read_args](Session& s) { return read(s, *read_args); });
    });

    lcd->add_subcommand("clear", "Clear the display and put the cursor home")->callback([&choice] {
        set_action(choice, clear);
    });

    auto byte = std::make_shared<int>(0);
    auto* cmd = lcd->add_subcommand("cmd", "Send one instruction byte");
    cmd->add_option("BYTE", *byte, "Instruction 0-255, e.g. 0x0c: display on, cursor off")
        ->required()
        ->transform(number_in(0, kMaxByte, "instruction"));
    cmd->callback([&choice, byte] { set_action(choice, [byte](Session& s) { return command(s, *byte); }); });

    auto state = std::make_shared<std::string>();
    auto* light = lcd->add_subcommand("backlight", "Switch the backlight");
    // Only on or off pass, so comparing with "on" is enough.
    light->add_option("STATE", *state, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
    light->callback([&choice, state] {
        set_action(choice, [state](Session& s) { return backlight(s, *state == "on"); });
    });

    lcd->add_subcommand("address", "Print the display's address counter (where the next character goes)")
        ->callback([&choice] { set_action(choice, address); });

    // The show verb and the driver verbs go under the same lcd group, sharing choice.
    add_lcd_show_command(*lcd, choice);
    add_lcd_driver_commands(*lcd, choice);
}

}  // namespace lptbus::tool
