// The expander layer's exported functions on the default bus, with their
// classic results.
#include <mutex>

#include "bus/instance.h"
#include "lptbus.h"
#include "pcf8574/transfers.h"

using lptbus::bus::default_bus;
using lptbus::i2c::Result;

extern "C" {

LPTBUS_API int iic_tx_pcf8574(int data, int sub_address)
{
    const std::lock_guard hold(default_bus.lock);
    return lptbus::pcf8574::write(default_bus.master, sub_address, data) == Result::Ok ? 1 : 0;
}

// A NULL location gets nothing; the bus traffic and the result are the same.
LPTBUS_API int _iic_rx_pcf8574(int *value, int sub_address)
{
    const std::lock_guard hold(default_bus.lock);
    int pins = 0;
    const Result address = lptbus::pcf8574::read(default_bus.master, sub_address, pins);
    if (value != nullptr) *value = pins;
    return address == Result::Ok ? 1 : 0;
}

// Cannot tell a missing expander from one whose pins all read low.
LPTBUS_API int iic_rx_pcf8574(int sub_address)
{
    const std::lock_guard hold(default_bus.lock);
    int pins = 0;
    lptbus::pcf8574::read(default_bus.master, sub_address, pins);
    return pins;
}

}  // extern "C"
