#include "commands/address_grid.h"

#include <ostream>
#include <vector>

#include "base/errors.h"
#include "base/numbers.h"
#include "bus/messages.h"
#include "output/i2c_tools_format.h"

namespace lptbus::tool {

namespace {

constexpr int kAddressCount = kHighestAddress + 1;

// Where a quick write could corrupt a part, i2cdetect probes by reading:
// a write-protect latch at 0x30-0x37, EEPROMs at 0x50-0x5F, which take the
// quick write's R/W bit for a data bit.
struct Range {
    int first;
    int last;
};
constexpr Range kReadProbed[] = {{0x30, 0x37}, {0x50, 0x5F}};

bool read_probed(int address)
{
    for (const Range& r : kReadProbed) {
        if (address >= r.first && address <= r.last) return true;
    }
    return false;
}

// True when a device answered; exit 1 when the clock stays low.
bool answers(Session& session, int address, Probe probe)
{
    const bool read = probe == Probe::ReadByte || (probe == Probe::Usual && read_probed(address));
    std::vector<BusMessage> messages = {{address, read, std::vector<unsigned char>(read ? 1 : 0)}};
    const lptbus_i2c_result result = send_messages(messages, session.write_cycles());
    if (result.status == LPTBUS_OK) return true;
    if (result.status == LPTBUS_ERROR_NACK_ADDRESS) return false;
    throw no_answer(failure_text(messages, result));
}

}  // namespace

int print_address_grid(Session& session, AddressRange range, Probe probe)
{
    std::ostream& out = session.out();
    out << table_header() << '\n';
    for (int row = 0; row < kAddressCount; row += kTableRowLength) {
        out << hex_lower_bare(row) << ": ";
        for (int address = row; address < row + kTableRowLength; ++address) {
            if (address < range.first || address > range.last) {
                out << "   ";
            } else {
                out << (answers(session, address, probe) ? hex_lower_bare(address) : "--") << ' ';
            }
            out.flush();
        }
        out << '\n';
    }
    return kExitOk;
}

std::string describe_probe(AddressRange range, Probe probe)
{
    const std::string addresses = "probe " + hex_byte(range.first) + "-" + hex_byte(range.last);
    switch (probe) {
    case Probe::QuickWrite: return addresses + " with quick writes (which can corrupt an EEPROM)";
    case Probe::ReadByte: return addresses + " with one-byte reads";
    case Probe::Usual: break;
    }
    return addresses + " with quick writes (one-byte reads at 0x30-0x37 and 0x50-0x5f)";
}

}  // namespace lptbus::tool
