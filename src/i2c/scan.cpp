#include "i2c/scan.h"

#include <array>

#include "i2c/transfer.h"

namespace lptbus::i2c {
namespace {

// Where i2cdetect reads instead of writing: the write-protect latch of some
// EEPROMs (0x30..0x37) and EEPROMs themselves (0x50..0x5F), whose state a
// quick write can change.
struct Range {
    int first;
    int last;
};

constexpr std::array<Range, 2> kReadProbed = {{{0x30, 0x37}, {0x50, 0x5F}}};

bool read_probed(int address)
{
    for (const Range &range : kReadProbed) {
        if (address >= range.first && address <= range.last) return true;
    }
    return false;
}

}  // namespace

int scan(Master &master, int first, int last, unsigned char *found, int capacity)
{
    int answered = 0;
    for (int address = first; address <= last; ++address) {
        unsigned char byte = 0;
        const bool read = read_probed(address);
        const lptbus_i2c_msg probe = {static_cast<unsigned short>(address),
                                      static_cast<unsigned short>(read ? LPTBUS_I2C_READ : 0),
                                      static_cast<unsigned short>(read ? 1 : 0), &byte};
        const int status = transfer(master, &probe, 1, nullptr);
        if (status == LPTBUS_ERROR_NACK_ADDRESS) continue;
        if (status != LPTBUS_OK) return status;
        if (answered < capacity) found[answered] = static_cast<unsigned char>(address);
        ++answered;
    }
    return answered;
}

}  // namespace lptbus::i2c
