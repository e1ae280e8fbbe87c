// The display operations on the streamed driver (lptbus_lcd_), for the --lcd
// display: each runs one driver call and turns its failure into a ToolError.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lptbus.h"
#include "session/session.h"

namespace lptbus::tool {

// Runs op on the session's driver; `what` names the work in the error.
void with_driver(Session& session, const std::string& what, const std::function<int(lptbus_lcd*)>& op);

// One look at the busy flag after the driver's work: the driver times the
// display by the clock and never waits on the flag, so a display that stays
// busy (and so takes nothing) is found only by asking it afterwards.
void confirm_ready(Session& session, const std::string& what);

// with_driver, then confirm_ready.
void with_driver_taken(Session& session, const std::string& what, const std::function<int(lptbus_lcd*)>& op);

// confirm_ready, then with_driver: for a setting the display takes in its
// instruction time, which the driver waits out by the clock. A display that
// stays busy is busy before it too; and a display the run has not set to
// 4-bit transfers yet still answers its busy flag truly before anything is
// written, where after a write half its nibbles went astray.
void with_driver_when_ready(Session& session, const std::string& what, const std::function<int(lptbus_lcd*)>& op);

// Raw bytes at the cursor, or from row/column when either is given (the
// other counts from 0), checked against the geometry.
void driver_write_text(Session& session, std::string_view bytes, std::optional<int> row, std::optional<int> column);

// `count` characters from DDRAM `address`, which must be a visible cell with
// `count` cells after it on its row.
std::string driver_read_text(Session& session, int address, int count);

}  // namespace lptbus::tool
