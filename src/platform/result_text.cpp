// The result codes of lptbus.h, each as a sentence for a host's messages.
#include <array>

#include "lptbus.h"

namespace {

// One row of the table: a result code from lptbus.h and the sentence lptbus_strerror gives for it.
struct ResultText {
    int code;
    const char *text;
};

// The table is searched front to back, so if a code were listed twice, only its first sentence
// would ever be returned.
constexpr std::array<ResultText, 14> kResultTexts = {{
    {LPTBUS_OK, "success"},
    {LPTBUS_ERROR_NO_DEVICE, "no such port or device"},
    {LPTBUS_ERROR_BUSY, "the port is claimed by another program or by the printer driver lp"},
    {LPTBUS_ERROR_PERMISSION,
     "permission denied (ppdev: not in the group lp; direct I/O: neither root nor CAP_SYS_RAWIO; "
     "port-driver DLL: its kernel driver is not running)"},
    {LPTBUS_ERROR_NO_PORT_IO, "no port I/O on this kernel or sandbox"},
    {LPTBUS_ERROR_NOT_X86, "direct I/O needs an x86 processor"},
    {LPTBUS_ERROR_ARGUMENT, "an argument the call does not take"},
    {LPTBUS_ERROR_SYSTEM, "the operating system refused"},
    {LPTBUS_ERROR_UNSUPPORTED, "no way to open a port on this system"},
    {LPTBUS_ERROR_NACK_ADDRESS, "no device acknowledged the address"},
    {LPTBUS_ERROR_NACK_DATA, "the device did not acknowledge a byte written to it"},
    {LPTBUS_ERROR_TIMEOUT, "a device held SCL low past the clock-stretch bound"},
    {LPTBUS_ERROR_NOT_OPEN, "no port is open"},
    {LPTBUS_ERROR_SDA_HELD, "a device holds SDA low, and clock pulses did not free it"},
}};

}  // namespace

extern "C" {

// Returns a static string, never null: a linear scan matches `code` against each row, so
// LPTBUS_ERROR_BUSY yields the sentence naming the printer driver lp.
LPTBUS_API const char *lptbus_strerror(int code)
{
    for (const ResultText &result : kResultTexts) {
        if (result.code == code) return result.text;
    }
    // Any int outside the table lands here, so a host can print a result without checking it
    // first.
    return "not a result code of lptbus";
}

}  // extern "C"
