// The --lcd display as the commands drive it. Two engines stand behind the
// one interface: the classic lcd_ functions drive the classic board at
// sub-address 0, exactly as they always did, and the streamed driver
// (lptbus_lcd_) a display at any other address or on other wiring. What the
// classic functions cannot do (the cursor's look, scrolling, custom
// characters, text in one transaction) goes through the streamed driver on
// either. Every operation turns a refusal into a ToolError.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lcd/instructions.h"

namespace lptbus::tool {

class Session;

class Display {
public:
    explicit Display(Session& session) : session_(session) {}
    virtual ~Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // 4-bit mode, two lines, cleared, display and cursor on.
    virtual void init() = 0;
    virtual void clear() = 0;
    virtual void backlight(bool on) = 0;
    // One instruction byte, sent as it is.
    virtual void instruction(int byte) = 0;
    // Raw bytes at the cursor, or from row/column when either is given (the
    // other counts from 0), checked against the geometry.
    virtual void write_text(std::string_view bytes, std::optional<int> row, std::optional<int> column) = 0;
    // `count` characters from DDRAM `address`, code 0 included.
    virtual std::string read_text(int address, int count) = 0;
    // The address counter: where the next character goes.
    virtual int address_counter() = 0;

    // Through the streamed driver, whichever engine drives the rest.
    // write_text in one transaction, without busy polls.
    void stream_text(std::string_view bytes, std::optional<int> row, std::optional<int> column);
    void cursor(bool on);
    void blink(bool on);
    void scroll(bool right);
    void home();
    // The text shown or hidden; the display's memory stays.
    void show_text(bool on);
    // Text runs left to right, or right to left, from the cursor.
    void direction(bool left_to_right);
    // Each character written shifts the whole display against the text's way.
    void autoscroll(bool on);
    // The cursor to a cell of the geometry: row first, then column.
    void cursor_to(int row, int column);
    void define_character(int index, std::span<const unsigned char, lcd::kCgramRowsPerCharacter> rows);

protected:
    Session& session() { return session_; }

private:
    Session& session_;
};

// The display --lcd names, with the engine that drives it. It keeps nothing
// but the session (which keeps the driver), so each command makes its own.
std::unique_ptr<Display> make_display(Session& session);

}  // namespace lptbus::tool
