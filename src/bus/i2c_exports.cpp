// The bus layer's exported functions on the default bus: the line operations
// a host can drive the bus with by hand, and the four bus operations with
// their classic results (without an open port they touch nothing and return
// 0); the clock-stretch setting; the message-list transfers and their common
// shapes, as the same calls on LPTBUS_DEFAULT_BUS; recovery.
#include <mutex>

#include "bus/instance.h"
#include "i2c/bus.h"
#include "i2c/lines.h"
#include "i2c/recovery.h"
#include "lptbus.h"

using lptbus::bus::default_bus;
using namespace lptbus::i2c;

namespace {

// An exported line operation waits one delay after its write.
constexpr int kDelaysAfterLineChange = 1;

Master &default_master()
{
    return default_bus.master;
}

int change_line(void (Lines::*change)())
{
    const std::lock_guard hold(default_bus.lock);
    if (auto lines = open_lines(default_master())) {
        ((*lines).*change)();
        lines->wait(kDelaysAfterLineChange);
    }
    return 0;
}

int sense_line(bool (Lines::*sense)() const)
{
    const std::lock_guard hold(default_bus.lock);
    const auto lines = open_lines(default_master());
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
    const std::lock_guard hold(default_bus.lock);
    start(default_master());
    return 0;
}

LPTBUS_API int iic_stop(void)
{
    const std::lock_guard hold(default_bus.lock);
    stop(default_master());
    return 0;
}

LPTBUS_API int iic_send_byte(int data)
{
    const std::lock_guard hold(default_bus.lock);
    return send_byte(default_master(), data) == Result::Ok ? 1 : 0;
}

LPTBUS_API int iic_read_byte(int ack)
{
    const std::lock_guard hold(default_bus.lock);
    return read_byte(default_master(), ack != 0).byte;
}

LPTBUS_API void lptbus_set_clock_stretching(int honoured)
{
    lptbus_bus_set_clock_stretching(LPTBUS_DEFAULT_BUS, honoured);
}

LPTBUS_API int lptbus_get_clock_stretching(void)
{
    return lptbus_bus_clock_stretching(LPTBUS_DEFAULT_BUS);
}

LPTBUS_API int lptbus_i2c_transfer(const lptbus_i2c_msg *msgs, int count, lptbus_i2c_result *where)
{
    return lptbus_bus_transfer(LPTBUS_DEFAULT_BUS, msgs, count, where);
}

LPTBUS_API int lptbus_i2c_transfer_polled(const lptbus_i2c_msg *msgs, int count, lptbus_i2c_result *where,
                                          int timeout_ms)
{
    return lptbus_bus_transfer_polled(LPTBUS_DEFAULT_BUS, msgs, count, where, timeout_ms);
}

LPTBUS_API int lptbus_i2c_write(int address, const unsigned char *data, int length)
{
    return lptbus_bus_write(LPTBUS_DEFAULT_BUS, address, data, length);
}

LPTBUS_API int lptbus_i2c_read(int address, unsigned char *data, int length)
{
    return lptbus_bus_read(LPTBUS_DEFAULT_BUS, address, data, length);
}

LPTBUS_API int lptbus_i2c_write_read(int address, const unsigned char *out, int out_length, unsigned char *in,
                                     int in_length)
{
    return lptbus_bus_write_read(LPTBUS_DEFAULT_BUS, address, out, out_length, in, in_length);
}

LPTBUS_API int lptbus_i2c_recover(int selector, lptbus_i2c_recovery *result)
{
    const std::lock_guard hold(default_bus.lock);
    return recover(default_master(), selector, result);
}

}  // extern "C"
