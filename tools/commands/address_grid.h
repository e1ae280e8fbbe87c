// The grid of scan and i2cdetect: every address of a range probed, and
// i2cdetect's table of the ones that answered.
#pragma once

#include <string>

#include "session/session.h"

namespace lptbus::tool {

// How an address is probed: i2cdetect's own choice (a quick write, but a
// one-byte read where a quick write could corrupt a part), or one way for all.
enum class Probe { Usual, QuickWrite, ReadByte };

struct AddressRange {
    int first = 0;
    int last = 0;
};

// Probes each address of `range` and prints the grid; exit 1 when the
// clock stays low.
int print_address_grid(Session& session, AddressRange range, Probe probe);

// "probe 0x08-0x77 with quick writes (one-byte reads at 0x30-0x37 and
// 0x50-0x5f)", for the question asked before.
std::string describe_probe(AddressRange range, Probe probe);

}  // namespace lptbus::tool
