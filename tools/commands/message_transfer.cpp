#include "commands/message_transfer.h"

#include <ostream>

#include "base/errors.h"
#include "output/i2c_tools_format.h"

namespace lptbus::tool {

namespace {

// One line per read message: "0x11 0x22 0x33".
void print_reads(std::ostream& out, const std::vector<BusMessage>& messages)
{
    for (const BusMessage& m : messages) {
        if (!m.read || m.bytes.empty()) continue;
        std::string line;
        for (const unsigned char byte : m.bytes) {
            if (!line.empty()) line += ' ';
            line += hex_lower(byte);
        }
        out << line << '\n';
    }
}

}  // namespace

int send_and_print(Session& session, std::vector<BusMessage> messages)
{
    transfer_or_fail(messages, session.write_cycles());
    print_reads(session.out(), messages);
    return kExitOk;
}

std::string describe_messages(const std::vector<BusMessage>& messages)
{
    std::string text = "send";
    for (const BusMessage& m : messages) {
        // Appended piece by piece: GCC 12 at -O3 takes a temporary built
        // from a literal for an overlapping copy (-Wrestrict).
        text += ' ';
        text += m.read ? 'r' : 'w';
        text += std::to_string(m.bytes.size());
        text += '@';
        text += hex_lower(m.address);
        if (m.read) continue;
        for (const unsigned char byte : m.bytes) {
            text += ' ';
            text += hex_lower(byte);
        }
    }
    return text + " as one transaction";
}

}  // namespace lptbus::tool
