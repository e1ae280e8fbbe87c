// One bus's port: the services it is reached through, and the library's
// record of it. A bus made at load time has every number 0: no port open.
#pragma once

#include "platform/services.h"

namespace lptbus::port {

struct Port {
    platform::Services services;
    int base = 0;           // data register address; 0 = no port open
    int data = 0;           // copy of the bus drivers last written (bits 0 and 1)
    int saved_control = 0;  // control byte read before the probe of a named port
    int delay = 0;          // dummy reads per wait_port

    bool is_open() const { return base != 0; }
};

// The default bus's record, under the names the classic interface gives it.
extern int &port_base;
extern int &port_data;
extern int &port_saved_control;
extern int &port_delay;

inline bool port_is_open()
{
    return port_base != 0;
}

}  // namespace lptbus::port
