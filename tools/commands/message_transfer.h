// The transaction of transfer and i2ctransfer: the messages sent as one, and
// each read message's bytes printed on a line of their own, as i2ctransfer
// prints them.
#pragma once

#include <string>
#include <vector>

#include "bus/messages.h"
#include "session/session.h"

namespace lptbus::tool {

int send_and_print(Session& session, std::vector<BusMessage> messages);

// "send w1@0x50 0x00 r2@0x50 as one transaction", for the question before it.
std::string describe_messages(const std::vector<BusMessage>& messages);

}  // namespace lptbus::tool
