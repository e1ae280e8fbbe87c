// The adapter's registers reached through the library's raw port access
// (inp32/out32), for the moments when no port is open in the library: its
// probe refuses a port whose SDA reads low.
#pragma once

namespace lptbus::tool::raw {

int status(int port);
void write_data(int port, int value);
void write_control(int port, int value);
// `reads` dummy reads of the data register, as the library's delay makes.
void wait(int port, int reads);

bool sda_is_high(int port);
bool scl_is_high(int port);
// Whether the adapter's own SCL driver is pulling the line low (the data
// register's latch).
bool pulling_scl(int port);

}  // namespace lptbus::tool::raw
