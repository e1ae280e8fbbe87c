// The classic display operations on one bus: initialisation into 4-bit
// mode, instructions, characters, strings, read-back and the backlight.
// Results as the exported lcd_ functions give them.
#pragma once

#include "lcd/link.h"

namespace lptbus::lcd {

// The HD44780 reset-by-instruction sequence, then 2 lines, 5x8 dots,
// cleared, display and cursor on, address increment.
void initialise(Link &link);

// A byte after a busy poll, as two halves: 0 when the poll gave up (nothing
// sent), else the acknowledge of the last expander write (1 or 0).
int write_instruction(Link &link, int instruction);
int write_character(Link &link, int code);

// Sets the DDRAM address, then reads the character there into *code (if the
// second poll finds the display ready and code is not NULL). The address
// instruction's result.
int read_character(Link &link, int *code, int address);

// At most the first 16 bytes of text at the address counter; 1.
int write_text(Link &link, const char *text);

// Reads count characters (at most 31) from address on into the bus's text
// and then, up to its first 0 byte, into destination (unless NULL); 1.
int read_text(Link &link, int count, int address, char *destination);

// Stores the switch in the backlight flag and writes the backlight pin
// alone; the write's acknowledge.
int switch_backlight(Link &link, int on);

// One busy poll: the address counter, or -1 when the display stayed busy.
int address_counter(Link &link);

}  // namespace lptbus::lcd
