// Finding the adapter. The adapter loops control SELECT IN back to status
// SELECT; a port that follows both a set and a clear, with SDA released and a
// status register that does not read all zeros, has the adapter on it.
#include <array>

#include "lptbus.h"
#include "port/port_io.h"

using namespace lptbus::port;

namespace {

// Under automatic search the candidates are tried in this order.
constexpr std::array kSearchOrder = {kLpt2, kLptMono, kLpt1};

constexpr int kSelectorSearch = 0;

int named_port(int selector)
{
    switch (selector) {
    case 2: return kLpt2;
    case 3: return kLptMono;
    default: return kLpt1;  // 1, and any value without a port of its own
    }
}

// Loop-back settle time: two delays after each change of SELECT IN.
void settle()
{
    delay();
    delay();
}

bool loopback_reads_set()
{
    return (read_status() & kStatusLoopback) != 0;
}

// The probe proper; returns the first status byte, or 0.
int probe()
{
    int first_status = 0;
    bool passed = false;

    write_control(kControlIdle);
    const int status = read_status();
    const bool sda_released = (read_status() & kStatusSdaLow) == 0;
    if (sda_released && status != 0) {
        write_control(kControlLoopbackSet);
        settle();
        if (loopback_reads_set()) {
            write_control(kControlIdle);
            settle();
            passed = !loopback_reads_set();
        }
    }
    if (passed) first_status = status;

    // Whatever the outcome, leave both bus lines released.
    write_data(kDataReleased);
    port_data = kDataReleased;
    return first_status;
}

}  // namespace

extern "C" {

LPTBUS_API int iic_ok(void)
{
    if (!port_is_open()) return 0;
    return probe();
}

LPTBUS_API int init_iic(int selector)
{
    int found = 0;
    if (selector == kSelectorSearch) {
        for (const int candidate : kSearchOrder) {
            port_base = candidate;
            if (probe() != 0) {
                found = candidate;
                break;
            }
        }
    } else {
        port_base = named_port(selector);
        port_saved_control = read_control();
        if (probe() != 0) found = port_base;
    }
    port_base = found;
    return found;
}

LPTBUS_API int deinit_iic(void)
{
    if (!port_is_open()) return 0;
    write_control(port_saved_control);
    return 0;
}

}  // extern "C"
