#include "lcd/link.h"

#include "lcd/pins.h"
#include "lptbus.h"
#include "platform/platform.h"

namespace lptbus::lcd {

constinit int lcd_address = 0;
constinit int lcd_pcf_address = 0;

namespace {

constexpr int kBusyTries = 10;
constexpr int kYield = 0;  // a 0 ms sleep gives up the rest of the time slice
constexpr char kBusyTimeoutLine[] = "TimeOut busy\n";

int backlight_pin()
{
    return lcd_BACKLIGHT != 0 ? kPinBacklight : 0;
}

int register_select_pin(int register_select)
{
    return register_select != 0 ? kPinRegisterSelect : 0;
}

// One status try: both halves of the busy flag and address counter.
int read_status()
{
    const int high = lcd_receive_nibble(0);
    platform::sleep_ms(kYield);
    const int low = lcd_receive_nibble(0);
    return high | (low >> kDataShift);
}

}  // namespace

int lcd_send_nibble(int register_select, int nibble)
{
    const int pins = ((nibble & kNibbleMask) << kDataShift) | backlight_pin() |
                     register_select_pin(register_select);
    iic_tx_pcf8574(pins, lcd_pcf_address);
    iic_tx_pcf8574(pins | kPinEnable, lcd_pcf_address);
    return iic_tx_pcf8574(pins, lcd_pcf_address);  // falling E: the display latches
}

int lcd_receive_nibble(int register_select)
{
    // Data pins written high: a PCF8574 pin is only an input while its latch
    // is 1 and its weak pull-up lets the display pull it low.
    const int pins = kPinsData | backlight_pin() | register_select_pin(register_select) |
                     kPinReadWrite;
    int read = 0;
    iic_tx_pcf8574(pins, lcd_pcf_address);
    iic_tx_pcf8574(pins | kPinEnable, lcd_pcf_address);  // the display drives DB7..DB4 now
    _iic_rx_pcf8574(&read, lcd_pcf_address);
    iic_tx_pcf8574(pins, lcd_pcf_address);
    return read & kPinsData;
}

int lcd_busy()
{
    for (int attempt = 0; attempt < kBusyTries; ++attempt) {
        const int status = read_status();
        if ((status & kStatusBusy) == 0) {
            lcd_address = status;
            return 0;
        }
        platform::console_write(kBusyTimeoutLine);
    }
    return 1;
}

}  // namespace lptbus::lcd

extern "C" LPTBUS_API int lcd_get_adress(void)
{
    using namespace lptbus::lcd;
    return lcd_busy() != 0 ? -1 : lcd_address;
}
