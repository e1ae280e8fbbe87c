// Raw access to the parallel port's registers. The operations that address
// the adapter do nothing and return 0 while no port is open: I/O addresses
// 0..2 belong to the DMA controller, not to a printer port.
#include "lptbus.h"
#include "platform/platform.h"
#include "port/port_io.h"

using namespace lptbus::port;

extern "C" {

LPTBUS_API int wait_port(void)
{
    delay();
    return 0;
}

LPTBUS_API void set_port_delay(int count)
{
    port_delay = count;
}

LPTBUS_API int inp32(int address)
{
    return lptbus::platform::port_read(address);
}

LPTBUS_API void out32(int address, int value)
{
    lptbus::platform::port_write(address, value);
}

LPTBUS_API int get_status(int)
{
    if (!port_is_open()) return 0;
    return read_status();
}

LPTBUS_API int set_strobe(int value)
{
    if (!port_is_open()) return 0;
    write_control(static_cast<int>(static_cast<unsigned>(value) + kStrobeOffset));
    return value;
}

LPTBUS_API int io_enable(void)
{
    if (!port_is_open()) return 0;
    write_control(kControlEnabled);
    return 1;
}

LPTBUS_API int io_disable(void)
{
    if (!port_is_open()) return 0;
    write_control(kControlIdle);
    return 1;
}

LPTBUS_API void byte_out(int value)
{
    if (!port_is_open()) return;
    write_control(kControlByteOut);
    write_data(value);
}

// The data lines turn to input and are read inside a pulse on AUTOFEED.
LPTBUS_API int byte_in(int)
{
    if (!port_is_open()) return 0;
    write_control(kControlInputSetup);
    delay();
    write_control(kControlInputRead);
    delay();
    const int value = read_data();
    delay();
    write_control(kControlInputSetup);
    delay();
    write_control(kControlIdle);
    return value;
}

}  // extern "C"
