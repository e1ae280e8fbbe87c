#include "bus/reserved_addresses.h"

#include <algorithm>
#include <cctype>

#include "base/numbers.h"

namespace lptbus::tool {

namespace {

// The bus's own table of reserved addresses, by 7-bit address.
struct ReservedRange {
    int first;
    int last;
    const char* use;
};
constexpr ReservedRange kReserved[] = {
    {0x00, 0x00, "the general call, which every device may take"},
    {0x01, 0x01, "CBUS"},
    {0x02, 0x02, "other bus formats"},
    {0x03, 0x03, "future use"},
    {0x04, 0x07, "high-speed master codes"},
    {0x78, 0x7B, "10-bit addressing"},
    {0x7C, 0x7F, "device IDs"},
};

constexpr std::string_view kHexPrefix = "0x";

}  // namespace

std::string reserved_use(int address)
{
    for (const ReservedRange& range : kReserved) {
        if (address >= range.first && address <= range.last) return range.use;
    }
    return "no device";
}

std::string reserved_refusal(int address)
{
    return "address " + hex_byte(address) + " is reserved (" + reserved_use(address) +
           "), not a device's: lptbus sends nothing there";
}

bool typed_in_hex(std::string_view word)
{
    return word.size() > kHexPrefix.size() && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
}

bool typed_in_decimal(std::string_view word)
{
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace lptbus::tool
