// The standard PC parallel port (SPP layout) and the adapter's use of its
// bits. Values are register bits as read and written, not connector levels.
#pragma once

#include "platform/spp.h"

namespace lptbus::port {

using spp::kControlOffset;
using spp::kDataOffset;
using spp::kStatusOffset;

// Data register: the adapter's open-collector drivers; 1 pulls the line low.
constexpr int kDataSclDriver = 0x01;  // D0, pin 2
constexpr int kDataSdaDriver = 0x02;  // D1, pin 3
constexpr int kDataReleased = 0x00;   // both lines left to the pull-ups

// Status register inputs.
constexpr int kStatusSclLow = 0x08;     // ERROR, pin 15: 1 while SCL is low
constexpr int kStatusLoopback = 0x10;   // SELECT, pin 13: follows control SELECT IN
constexpr int kStatusInterrupt = 0x20;  // PAPER END, pin 12: the interrupt input
constexpr int kStatusSdaLow = 0x40;     // ACK, pin 10: 1 while SDA is low

// Control register bits.
constexpr int kControlStrobe = 0x01;     // STROBE, pin 1
constexpr int kControlAutofeed = 0x02;   // AUTOFEED, pin 14
constexpr int kControlInit = 0x04;       // INIT, pin 16: the adapter's I/O enable
constexpr int kControlSelectIn = 0x08;   // SELECT IN, pin 17: drives the loop-back
using spp::kControlDirection;            // 1 turns the data lines into inputs

// The fixed bytes the library writes to the control register.
constexpr int kControlIdle = kControlAutofeed;                                       // 0x02
constexpr int kControlEnabled = kControlAutofeed | kControlInit;                     // 0x06
constexpr int kControlByteOut = kControlStrobe | kControlAutofeed | kControlInit;    // 0x07
constexpr int kControlLoopbackSet = kControlAutofeed | kControlSelectIn;             // 0x0A
constexpr int kControlInputSetup = kControlDirection | kControlInit;                 // 0x24
constexpr int kControlInputRead = kControlDirection | kControlInit | kControlAutofeed;  // 0x26

static_assert(kControlIdle == 0x02 && kControlEnabled == 0x06 && kControlByteOut == 0x07 &&
              kControlLoopbackSet == 0x0A && kControlInputSetup == 0x24 &&
              kControlInputRead == 0x26);

// set_strobe writes its argument plus this offset, not the argument OR'd in.
constexpr int kStrobeOffset = 2;

using spp::kLpt1;
using spp::kLpt2;
using spp::kLptMono;

constexpr int kByteMask = 0xFF;

}  // namespace lptbus::port
