#include "lcd/link.h"

#include "lcd/layout.h"
#include "lcd/protocol.h"

namespace lptbus::lcd {
namespace {

using execution::kBusyTries;
constexpr int kYield = 0;  // a 0 ms sleep gives up the rest of the time slice
constexpr char kBusyTimeoutLine[] = "TimeOut busy\n";
constexpr int kRegisterStatus = 0;

int register_select_pin(int register_select)
{
    return register_select != 0 ? kClassicBoard.rs() : 0;
}

// A half as the classic functions return it: on DB7..DB4's own bits.
int half_of(int pins)
{
    return kClassicBoard.nibble_of(pins) << protocol::kHalfBits;
}

}  // namespace

int Link::backlight_pin() const
{
    return *display_.backlight != 0 ? kClassicBoard.backlight() : 0;
}

// One status try: both halves of the busy flag and address counter.
int Link::read_status()
{
    const int high = receive_nibble(kRegisterStatus);
    master_.port.services.sleep_ms(kYield);
    const int low = receive_nibble(kRegisterStatus);
    return high | (low >> protocol::kHalfBits);
}

int Link::send_nibble(int register_select, int nibble)
{
    const int pins = kClassicBoard.data_for(nibble) | backlight_pin() | register_select_pin(register_select);
    put(pins);
    put(pins | kClassicBoard.e());
    return put(pins) == i2c::Result::Ok ? 1 : 0;  // falling E: the display latches
}

int Link::receive_nibble(int register_select)
{
    // Data pins written high: a PCF8574 pin is only an input while its latch
    // is 1 and its weak pull-up lets the display pull it low.
    const int pins =
        kClassicBoard.data() | backlight_pin() | register_select_pin(register_select) | kClassicBoard.rw();
    int read = 0;
    put(pins);
    put(pins | kClassicBoard.e());  // the display drives DB7..DB4 now
    pcf8574::read(master_, display_.expander, read);
    put(pins);
    return half_of(read);
}

int Link::busy()
{
    for (int attempt = 0; attempt < kBusyTries; ++attempt) {
        const int status = read_status();
        if (!protocol::busy(status)) {
            display_.address_counter = status;
            return 0;
        }
        master_.port.services.console_write(kBusyTimeoutLine);
    }
    return 1;
}

}  // namespace lptbus::lcd
