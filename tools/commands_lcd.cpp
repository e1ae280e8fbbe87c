// lcd ...: the HD44780 display on the expander at sub-address 0.
#include <memory>
#include <ostream>
#include <string>

#include "commands.h"
#include "display_actions.h"
#include "display_layout.h"
#include "display_text.h"
#include "errors.h"
#include "expander_address.h"
#include "lcd_show.h"
#include "lptbus.h"
#include "numbers.h"

namespace lptbus::tool {

namespace {

// lcd_get_adress returns this when the display stays busy; address() compares against it before
// printing.
constexpr int kBusyAddress = -1;  // lcd_get_adress: the display stayed busy

// An absent row or column leaves that part of the cursor position to write_text, which checks both
// against the session's geometry.
struct PrintArgs {
    std::string text;
    std::optional<int> row;
    std::optional<int> column;
};

// Escapes are decoded before anything else, so a broken escape is refused before the port is
// opened; the decoded bytes may hold any code 0-255.
int print(Session& session, const PrintArgs& args)
{
    const auto bytes = decode_escapes(args.text);
    if (!bytes) throw setup_error("TEXT '" + args.text + "' has a broken escape: write \\xHH or \\\\");
    write_text(session, *bytes, args.row, args.column);
    return kExitOk;
}

struct ReadArgs {
    int address = 0;
    std::optional<int> count;
};

int read(Session& session, const ReadArgs& args)
{
    // The default count is one row of the session's geometry, capped at kMaxReadCount: a 16-column
    // display reads 16 unless the cap is smaller.
    const int count = args.count.value_or(std::min(session.geometry().columns, kMaxReadCount));
    // Read first: the busy poll may print on the console, and that belongs
    // before the quoted text, not inside it.
    const std::string text = read_text(session, args.address, count);
    session.out() << '"' << encode_escapes(text) << "\"\n";
    return kExitOk;
}

int init(Session& session)
{
    initialise_display(session);
    return kExitOk;
}

// require_display comes first so a missing expander is reported as no answer rather than as a
// refused instruction.
int clear(Session& session)
{
    require_display(session);
    send_instruction(kClearDisplay, "clear display");
    return kExitOk;
}

// The byte is already limited to 0..kMaxByte by the BYTE option's transform.
int command(Session& session, int byte)
{
    require_display(session);
    send_instruction(byte, "the instruction");
    return kExitOk;
}

// No require_display probe here: the backlight write's own acknowledgement is the check, and a
// zero result means the expander did not take it.
int backlight(Session& session, bool on)
{
    session.open_port();
    if (lcd_backlight(on ? 1 : 0) == 0) {
        throw no_answer("the display's expander at sub-address 0 did not acknowledge the backlight switch: "
                        "check the display's wiring, or run 'lptbus detect'");
    }
    return kExitOk;
}

// The counter is printed in hex, and also as a row and column when cell_at places it on the
// geometry; an address off the geometry prints in hex only.
int address(Session& session)
{
    require_display(session);
    const int counter = lcd_get_adress();
    if (counter == kBusyAddress) throw_display_fault("cannot read the address counter");
    session.out() << hex_byte(counter);
    if (const auto cell = cell_at(session.geometry(), counter)) {
        session.out() << " (row " << cell->row << ", column " << cell->column << ")";
    }
    session.out() << '\n';
    return kExitOk;
}

// The one place each subcommand stores its action; the session runs it after parsing.
void set_action(CommandChoice& choice, Action action)
{
    choice.action = std::move(action);
}

}  // namespace

void add_lcd_commands(CLI::App& app, CommandChoice& choice)
{
    auto* lcd = app.add_subcommand("lcd", "The display on the expander at sub-address 0");
    // Exactly one lcd subcommand must be given, so the choice's action is always set by one
    // callback.
    lcd->require_subcommand(1);

    lcd->add_subcommand("init", "Initialise the display: 4-bit mode, 2 lines, cleared, display and cursor on")
        ->callback([&choice] { set_action(choice, init); });

    // Held by shared_ptr so the parsed values outlive this function and reach the action when it
    // runs.
    auto print_args = std::make_shared<PrintArgs>();
    auto* print_cmd = lcd->add_subcommand("print", "Write text at the cursor, or at --row/--col");
    print_cmd->add_option("TEXT", print_args->text, "Text; \\xHH for any code, \\\\ for a backslash")->required();
    // Bounded only by kMaxDdramAddress at parse time; the real limit comes from the geometry and
    // is checked in check_position when the action runs.
    print_cmd->add_option("--row", print_args->row, "Row, from 0")->transform(number_in(0, kMaxDdramAddress, "row"));
    print_cmd->add_option("--col", print_args->column, "Column, from 0")
        ->transform(number_in(0, kMaxDdramAddress, "column"));
    print_cmd->callback([&choice, print_args] {
        set_action(choice, [print_args](Session& s) { return print(s, *print_args); });
    });

    auto read_args = std::make_shared<ReadArgs>();
    auto* read_cmd = lcd->add_subcommand("read", "Read characters back from the display's memory");
    read_cmd->add_option("ADDR", read_args->address, "First DDRAM address (row 1 starts at 0x40)")
        ->transform(number_in(0, kMaxDdramAddress, "address"));
    // Optional: when COUNT is absent, read() picks one row's worth.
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
    cmd->add_option("BYTE", *byte, "Instruction 0-255, e.g. 0x0C: display on, cursor off")
        ->required()
        ->transform(number_in(0, kMaxByte, "instruction"));
    cmd->callback([&choice, byte] { set_action(choice, [byte](Session& s) { return command(s, *byte); }); });

    auto state = std::make_shared<std::string>();
    auto* light = lcd->add_subcommand("backlight", "Switch the backlight");
    // A check, not a transform: the value must be exactly on or off, since the action compares it
    // with "on".
    light->add_option("STATE", *state, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
    light->callback([&choice, state] {
        set_action(choice, [state](Session& s) { return backlight(s, *state == "on"); });
    });

    lcd->add_subcommand("address", "Print the display's address counter (where the next character goes)")
        ->callback([&choice] { set_action(choice, address); });

    // The show subcommand is added to the same lcd parent and shares this choice.
    add_lcd_show_command(*lcd, choice);
}

}  // namespace lptbus::tool
