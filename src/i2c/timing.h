// The intervals the master times on the bus, in delays (port_delay reads of
// the data register each), named after the I2C timing parameter each serves.
// The aliases say where one interval deliberately equals another.
#pragma once

namespace lptbus::i2c::timing {

// One bit we send: SDA set, tSU;DAT, SCL released, tHIGH and however long a
// slave stretches the clock, SCL pulled low, tHD;DAT.
constexpr int kSetupData = 1;                 // tSU;DAT: SDA settles before SCL rises
constexpr int kHigh = 1;                      // tHIGH: after SCL is released, before it is looked at
constexpr int kHoldData = 1;                  // tHD;DAT: SDA stays after SCL falls
constexpr int kLow = kHoldData + kSetupData;  // tLOW between two bits we send

// A bit the slave sends: it may change SDA once SCL is low, and gets our own
// hold time to put the next bit there.
constexpr int kDataValid = kHoldData;  // tVD;DAT

// START and STOP. Their setup times count from when SCL is seen high and
// are a second tHIGH; START holds SDA low for a whole tLOW before SCL falls.
constexpr int kSetupStart = kHigh;  // tSU;STA
constexpr int kHoldStart = kLow;    // tHD;STA
constexpr int kSetupStop = kHigh;   // tSU;STO
constexpr int kBusFree = 1;         // tBUF: after STOP, before the next START's own steps

}  // namespace lptbus::i2c::timing
