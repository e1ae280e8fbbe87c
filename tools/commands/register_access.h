// The reads and writes of get, set, i2cget and i2cset on the bus, in the
// i2c-tools' modes (bus/register_modes.h), and what they print: a byte as
// "0x5a", a word as "0x1234", a block as "0x01 0x02 ...", as i2cget does.
#pragma once

#include <string>

#include "bus/register_modes.h"
#include "session/session.h"

namespace lptbus::tool {

// The value read: a byte, a word, or the bytes of a block in one line.
std::string read_register(Session& session, const RegisterRead& read);

// Writes, reading first under -m; under -r reads back and fails (exit 1)
// when the register holds something else. Returns what -r prints: empty
// without it.
std::string write_register(Session& session, const RegisterWrite& write);

}  // namespace lptbus::tool
