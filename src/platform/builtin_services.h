// The services the library uses when the host plugs in none of its own: the
// x86 `in`/`out` instructions, the operating system's sleep and stdout.
#pragma once

namespace lptbus::platform {

int builtin_port_read(void *context, int address);
void builtin_port_write(void *context, int address, int value);
void builtin_sleep_ms(void *context, int milliseconds);
void builtin_console_write(void *context, const char *text);

}  // namespace lptbus::platform
