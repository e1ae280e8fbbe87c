// One-byte transactions with an expander. A write that is not acknowledged
// ends without STOP: the next START closes it as a repeated START. A read
// always ends with STOP.
#include "pcf8574/pcf8574.h"

#include "lptbus.h"

using namespace lptbus::pcf8574;

namespace {

constexpr int kNack = 0;  // the only byte of a read is answered with NACK

// Reads the pins; false when no expander acknowledged its address.
bool read_pins(int sub_address, int &pins)
{
    iic_start();
    const bool acknowledged = iic_send_byte(read_address(sub_address)) != 0;
    pins = acknowledged ? iic_read_byte(kNack) : 0;
    iic_stop();
    return acknowledged;
}

}  // namespace

extern "C" {

LPTBUS_API int iic_tx_pcf8574(int data, int sub_address)
{
    iic_start();
    if (iic_send_byte(write_address(sub_address)) == 0) return 0;
    if (iic_send_byte(data) == 0) return 0;
    iic_stop();
    return 1;
}

// A NULL location gets nothing; the bus traffic and the result are the same.
LPTBUS_API int _iic_rx_pcf8574(int *value, int sub_address)
{
    int pins = 0;
    const bool acknowledged = read_pins(sub_address, pins);
    if (value != nullptr) *value = pins;
    return acknowledged ? 1 : 0;
}

LPTBUS_API int iic_rx_pcf8574(int sub_address)
{
    int pins = 0;
    read_pins(sub_address, pins);
    return pins;
}

}  // extern "C"
