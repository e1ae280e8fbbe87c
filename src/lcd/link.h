// The classic display link: 4-bit halves to and from the display by pulsing
// E through one-byte expander transactions on the classic board, and the
// busy poll.
#pragma once

#include "i2c/master.h"
#include "lcd/classic.h"
#include "pcf8574/transfers.h"

namespace lptbus::lcd {

class Link {
public:
    Link(i2c::Master &master, Classic &display) : master_(master), display_(display) {}

    // Writes the low 4 bits of nibble with E low, high, low. The result of the
    // last expander write: 1 acknowledged, 0 not.
    int send_nibble(int register_select, int nibble);

    // Reads DB7..DB4 while E is high; bits 7..4 of the result, bits 3..0 zero.
    int receive_nibble(int register_select);

    // 0 once the display reports ready (the address counter updated); 1 when
    // it was still busy after every try.
    int busy();

    // One whole byte on the display's expander.
    i2c::Result put(int pins) { return pcf8574::write(master_, display_.expander, pins); }

    i2c::Master &master() { return master_; }
    Classic &display() { return display_; }

private:
    int backlight_pin() const;
    int read_status();

    i2c::Master &master_;
    Classic &display_;
};

// The default bus's, under the classic interface's own names.
extern int &lcd_address;      // address counter seen by the last poll that found the display ready
extern int &lcd_pcf_address;  // sub-address of the display's expander; always 0
int lcd_send_nibble(int register_select, int nibble);
int lcd_receive_nibble(int register_select);
int lcd_busy();

}  // namespace lptbus::lcd
