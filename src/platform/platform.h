// The services beneath every layer: I/O-port access, a short sleep and the
// console. The layers above call these and nothing else of the outside world.
#pragma once

struct lptbus_platform;

namespace lptbus::platform {

// One read of an I/O address (0..0xFFFF); the byte read, 0..255.
int port_read(int address);

// One write of a byte to an I/O address.
void port_write(int address, int value);

// Sleeps; 0 gives up the rest of the time slice.
void sleep_ms(int milliseconds);

// Text for standard output.
void console_write(const char *text);

// The services in use now, every member set.
const lptbus_platform &installed();

// Copies the host's services; NULL, or a NULL member, means the built-in one.
void install(const lptbus_platform *services);

}  // namespace lptbus::platform
