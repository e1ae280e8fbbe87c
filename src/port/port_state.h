// The library's record of the port in use. All zero at load: no port open.
#pragma once

namespace lptbus::port {

extern int port_base;           // data register address; 0 = no port open
extern int port_data;           // copy of the bus drivers last written (bits 0 and 1)
extern int port_saved_control;  // control byte read before the probe of a named port
extern int port_delay;          // dummy reads per wait_port

inline bool port_is_open()
{
    return port_base != 0;
}

}  // namespace lptbus::port
