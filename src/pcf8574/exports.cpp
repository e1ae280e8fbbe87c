// The expander layer's exported functions, with their classic results.
#include "lptbus.h"
#include "pcf8574/transfers.h"

using lptbus::i2c::Result;

extern "C" {

LPTBUS_API int iic_tx_pcf8574(int data, int sub_address)
{
    return lptbus::pcf8574::write(sub_address, data) == Result::Ok ? 1 : 0;
}

// A NULL location gets nothing; the bus traffic and the result are the same.
LPTBUS_API int _iic_rx_pcf8574(int *value, int sub_address)
{
    int pins = 0;
    const Result address = lptbus::pcf8574::read(sub_address, pins);
    if (value != nullptr) *value = pins;
    return address == Result::Ok ? 1 : 0;
}

// Cannot tell a missing expander from one whose pins all read low.
LPTBUS_API int iic_rx_pcf8574(int sub_address)
{
    int pins = 0;
    lptbus::pcf8574::read(sub_address, pins);
    return pins;
}

}  // extern "C"
