// The display link: 4-bit halves to and from the display by pulsing E through
// one-byte expander transactions, and the busy poll.
#pragma once

namespace lptbus::lcd {

extern int lcd_address;      // address counter seen by the last poll that found the display ready
extern int lcd_pcf_address;  // sub-address of the display's expander; always 0

// Writes the low 4 bits of nibble with E low, high, low. The result of the
// last expander write: 1 acknowledged, 0 not.
int lcd_send_nibble(int register_select, int nibble);

// Reads DB7..DB4 while E is high; bits 7..4 of the result, bits 3..0 zero.
int lcd_receive_nibble(int register_select);

// 0 once the display reports ready (lcd_address updated); 1 when it was still
// busy after every try.
int lcd_busy();

}  // namespace lptbus::lcd
