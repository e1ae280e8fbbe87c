// The bus layer's exported functions: the line operations a host can drive
// the bus with by hand, and the four bus operations with their classic
// results. Without an open port they touch nothing and return 0.
#include "i2c/bus.h"
#include "i2c/lines.h"
#include "lptbus.h"

using namespace lptbus::i2c;

namespace {

// An exported line operation waits one delay after its write.
constexpr int kDelaysAfterLineChange = 1;

int change_line(void (Lines::*change)())
{
    if (auto lines = open_lines()) {
        ((*lines).*change)();
        lines->wait(kDelaysAfterLineChange);
    }
    return 0;
}

int sense_line(bool (Lines::*sense)() const)
{
    const auto lines = open_lines();
    return lines && ((*lines).*sense)() ? 1 : 0;
}

}  // namespace

extern "C" {

LPTBUS_API int sda_high(void)
{
    return change_line(&Lines::release_sda);
}

LPTBUS_API int sda_low(void)
{
    return change_line(&Lines::pull_sda_low);
}

LPTBUS_API int scl_high(void)
{
    return change_line(&Lines::release_scl);
}

LPTBUS_API int scl_low(void)
{
    return change_line(&Lines::pull_scl_low);
}

LPTBUS_API int read_sda(void)
{
    return sense_line(&Lines::sda_is_high);
}

LPTBUS_API int read_scl(void)
{
    return sense_line(&Lines::scl_is_high);
}

LPTBUS_API int read_int(void)
{
    return sense_line(&Lines::interrupt_is_set);
}

LPTBUS_API int iic_start(void)
{
    start();
    return 0;
}

LPTBUS_API int iic_stop(void)
{
    stop();
    return 0;
}

LPTBUS_API int iic_send_byte(int data)
{
    return send_byte(data) == Result::Ok ? 1 : 0;
}

LPTBUS_API int iic_read_byte(int ack)
{
    return read_byte(ack != 0).byte;
}

}  // extern "C"
