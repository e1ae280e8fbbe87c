// Which addresses answer on the bus, probed as i2cdetect probes by default:
// a quick write (the address alone), or a one-byte read where a quick write
// could change a device's state.
#pragma once

#include "i2c/master.h"

namespace lptbus::i2c {

// Probes first..last (7-bit addresses), each in a transaction of its own;
// puts those that answer into found[0 .. capacity - 1]. The number that
// answered (also past capacity), or the code of the first probe that failed
// otherwise than by going unanswered (the scan stops there).
int scan(Master &master, int first, int last, unsigned char *found, int capacity);

}  // namespace lptbus::i2c
