// The words of `transfer`, in i2ctransfer's syntax: each message is
// {r|w}LENGTH[@ADDRESS], and a write is followed by its LENGTH data bytes,
// e.g. "w2@0x50 0x00 0x10 r8@0x50". A message without @ goes to the
// address of the one before it. A data byte may end in i2ctransfer's = (the
// same byte to the end of the message), + (counting up) or - (down). The
// reserved addresses 0x00-0x07 and 0x78-0x7f are refused.
#pragma once

#include <string>
#include <vector>

#include "bus/messages.h"

namespace lptbus::tool {

inline constexpr int kLongestMessage = 0xFFFF;

struct TransferWords {
    std::vector<BusMessage> messages;
    std::string error;  // why the words are no list of messages; empty when they are
};

TransferWords parse_transfer_words(const std::vector<std::string>& words);

}  // namespace lptbus::tool
