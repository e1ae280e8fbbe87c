// Why the last open of a bus's real port failed: a sentence that says what
// is wrong and what to do, kept with the bus for lptbus_port_error().
#pragma once

namespace lptbus::platform {

// Room for one message, the two of lptbus_open_port included.
inline constexpr int kPortErrorCapacity = 1024;

struct PortError {
    char text[kPortErrorCapacity];
};

// Records the message, printf-style, and returns `code` (an LPTBUS_ERROR_*).
// The message may quote the one it replaces.
[[gnu::format(printf, 3, 4)]] int port_failure(PortError &error, int code, const char *format, ...);

// "0x378", or for base 0 the standard ports: "0x378, 0x278 or 0x3BC".
void describe_ports(int base, char *text, int size);

}  // namespace lptbus::platform
