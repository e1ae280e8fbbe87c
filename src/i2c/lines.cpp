#include "i2c/lines.h"

#include "lptbus.h"
#include "port/port_io.h"

using namespace lptbus::port;

namespace lptbus::i2c {
namespace {

void drive(int copy)
{
    write_data(copy);
    port_data = copy;
    delay();
}

}  // namespace

void release_sda()
{
    drive(port_data & ~kDataSdaDriver);
}

void pull_sda_low()
{
    drive(port_data | kDataSdaDriver);
}

void release_scl()
{
    drive(port_data & ~kDataSclDriver);
}

void pull_scl_low()
{
    drive(port_data | kDataSclDriver);
}

bool sda_is_high()
{
    return (read_status() & kStatusSdaLow) == 0;
}

bool scl_is_high()
{
    return (read_status() & kStatusSclLow) == 0;
}

bool interrupt_is_set()
{
    return (read_status() & kStatusInterrupt) != 0;
}

}  // namespace lptbus::i2c

// Without an open port the exported line operations touch nothing.
extern "C" {

LPTBUS_API int sda_high(void)
{
    if (port_is_open()) lptbus::i2c::release_sda();
    return 0;
}

LPTBUS_API int sda_low(void)
{
    if (port_is_open()) lptbus::i2c::pull_sda_low();
    return 0;
}

LPTBUS_API int scl_high(void)
{
    if (port_is_open()) lptbus::i2c::release_scl();
    return 0;
}

LPTBUS_API int scl_low(void)
{
    if (port_is_open()) lptbus::i2c::pull_scl_low();
    return 0;
}

LPTBUS_API int read_sda(void)
{
    return port_is_open() && lptbus::i2c::sda_is_high() ? 1 : 0;
}

LPTBUS_API int read_scl(void)
{
    return port_is_open() && lptbus::i2c::scl_is_high() ? 1 : 0;
}

LPTBUS_API int read_int(void)
{
    return port_is_open() && lptbus::i2c::interrupt_is_set() ? 1 : 0;
}

}  // extern "C"
