// What lptbus_port_error() tells: the outcome of the last open in the
// process, of the default bus's port or of a bus of the host's own, so that
// a host that reads it after any failed open finds the reason there.
#pragma once

namespace lptbus::bus {

// After each open: its message, "" for one that succeeded.
void remember_open(const char *message);

// The message, copied for this thread: valid until its next call here.
const char *last_open_message();

}  // namespace lptbus::bus
