// A bus as a value: everything the library remembers about one port and
// what hangs on it, each layer's part composed here, and the lock that keeps
// its calls whole. The layers below are handed their part: the master
// (which holds the port, which holds the services and clock) and the
// classic display's state.
#pragma once

#include <memory>

#include "bus/bus_lock.h"
#include "i2c/master.h"
#include "lcd/classic.h"
#include "platform/port_opening.h"

namespace lptbus::bus {

struct Instance {
    i2c::Master master;         // the port, its services and clock, the delay, clock stretching
    lcd::Classic display;       // the classic display: address counter, expander, flag, address, text
    platform::Opening opening;  // how the port was opened, and why the last open failed
    lcd::ClassicData own;       // the display's flag, address and text, on a bus of the host's own
    BusLock lock;
    bool closed = false;        // set under the lock by lptbus_bus_close
};

// A bus of the host's own, with the default services and clock until its
// open installs others.
std::shared_ptr<Instance> make_instance();

// The default bus: the one the classic functions and the lptbus_ calls
// without a bus argument drive. Its display's flag, address and text are the
// exported lcd_BACKLIGHT, lcd_ADRESS and lcd_STRING.
extern constinit Instance default_bus;

}  // namespace lptbus::bus
