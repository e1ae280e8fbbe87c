// Why the last open of a real port failed: a sentence that says what is
// wrong and what to do, kept in static storage for lptbus_port_error().
#pragma once

namespace lptbus::platform {

// Room for one message, the two of lptbus_open_port included.
inline constexpr int kPortErrorCapacity = 1024;

// Records the message, printf-style, and returns `code` (an LPTBUS_ERROR_*).
[[gnu::format(printf, 2, 3)]] int port_failure(int code, const char *format, ...);

// After a successful open: no message.
void clear_port_error();

const char *port_error_text();

// "0x378", or for base 0 the standard ports: "0x378, 0x278 or 0x3BC".
void describe_ports(int base, char *text, int size);

}  // namespace lptbus::platform
