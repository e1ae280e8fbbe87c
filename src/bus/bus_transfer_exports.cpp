// Transfers on any bus: message lists and their common shapes, a STOP,
// recovery, a scan, and the expanders by 7-bit address.
#include "bus/held.h"
#include "i2c/bus.h"
#include "i2c/recovery.h"
#include "i2c/scan.h"
#include "i2c/transfer.h"
#include "lptbus.h"
#include "port/selection.h"

using lptbus::bus::Held;
using namespace lptbus::i2c;

namespace {

// The highest value one byte of expander pins can hold.
constexpr int kByteMask = 0xFF;

// The convenience calls take ints; a message holds 16-bit fields.
bool fits_message(int address, int length)
{
    // Values outside these ranges are refused here, so message_to's casts to the 16-bit fields
    // keep them whole.
    return address >= 0 && address <= kHighestAddress && length >= 0 && length <= kLongestMessage;
}

lptbus_i2c_msg message_to(int address, unsigned short flags, unsigned char *buffer, int length)
{
    const auto field = [](int value) { return static_cast<unsigned short>(value); };
    return {field(address), flags, field(length), buffer};
}

// A write only reads from its buffer; the message type serves both ways.
lptbus_i2c_msg writing(int address, const unsigned char *data, int length)
{
    return message_to(address, 0, const_cast<unsigned char *>(data), length);
}

lptbus_i2c_msg reading(int address, unsigned char *data, int length)
{
    // The read flag alone marks the message as a read; writing passes flags 0.
    return message_to(address, LPTBUS_I2C_READ, data, length);
}

int transfer_on(lptbus_bus bus, const lptbus_i2c_msg *msgs, int count, lptbus_i2c_result *where)
{
    const Held held(bus);
    if (!held) {
        // The result record is filled too, so a caller checking only where still sees the not-open
        // error.
        if (where != nullptr) *where = {LPTBUS_ERROR_NOT_OPEN, 0, -1};
        return LPTBUS_ERROR_NOT_OPEN;
    }
    return transfer(held->master, msgs, count, where);
}

}  // namespace

extern "C" {

LPTBUS_API int lptbus_bus_transfer(lptbus_bus bus, const lptbus_i2c_msg *msgs, int count, lptbus_i2c_result *where)
{
    return transfer_on(bus, msgs, count, where);
}

LPTBUS_API int lptbus_bus_transfer_polled(lptbus_bus bus, const lptbus_i2c_msg *msgs, int count,
                                          lptbus_i2c_result *where, int timeout_ms)
{
    const Held held(bus);
    if (!held) {
        if (where != nullptr) *where = {LPTBUS_ERROR_NOT_OPEN, 0, -1};
        return LPTBUS_ERROR_NOT_OPEN;
    }
    // The same path as transfer_on, with the caller's timeout handed to the polled transfer.
    return transfer_polled(held->master, msgs, count, where, timeout_ms);
}

LPTBUS_API int lptbus_bus_write(lptbus_bus bus, int address, const unsigned char *data, int length)
{
    // Checked before the bus is taken, so bad arguments never wait for the lock.
    if (!fits_message(address, length)) return LPTBUS_ERROR_ARGUMENT;
    const lptbus_i2c_msg message = writing(address, data, length);
    return transfer_on(bus, &message, 1, nullptr);
}

LPTBUS_API int lptbus_bus_read(lptbus_bus bus, int address, unsigned char *data, int length)
{
    if (!fits_message(address, length)) return LPTBUS_ERROR_ARGUMENT;
    const lptbus_i2c_msg message = reading(address, data, length);
    return transfer_on(bus, &message, 1, nullptr);
}

LPTBUS_API int lptbus_bus_write_read(lptbus_bus bus, int address, const unsigned char *out, int out_length,
                                     unsigned char *in, int in_length)
{
    if (!fits_message(address, out_length) || !fits_message(address, in_length)) return LPTBUS_ERROR_ARGUMENT;
    // Both messages go in one list under one hold of the bus, so no other call's traffic can come
    // between the write and the read.
    const lptbus_i2c_msg messages[] = {writing(address, out, out_length), reading(address, in, in_length)};
    return transfer_on(bus, messages, 2, nullptr);
}

LPTBUS_API int lptbus_bus_stop(lptbus_bus bus)
{
    const Held held(bus);
    if (!held) return LPTBUS_ERROR_NOT_OPEN;
    return status_of(stop(held->master), LPTBUS_OK);
}

LPTBUS_API int lptbus_bus_recover(lptbus_bus bus, lptbus_i2c_recovery *result)
{
    const Held held(bus);
    if (!held) {
        // With no bus, the record reports a free bus and zeros along with the error.
        if (result != nullptr) *result = {0, LPTBUS_BUS_FREE, 0, 0};
        return LPTBUS_ERROR_NOT_OPEN;
    }
    // Recovery on a handle always searches for the selector, unlike lptbus_i2c_recover, which
    // takes one from the caller.
    return recover(held->master, lptbus::port::kSelectorSearch, result);
}

LPTBUS_API int lptbus_bus_scan(lptbus_bus bus, int first, int last, unsigned char *found, int capacity)
{
    // For example first 8, last 119 passes; first 8, last 3 fails; found may be NULL only when
    // capacity is 0.
    if (first < 0 || last > kHighestAddress || first > last || capacity < 0 || (found == nullptr && capacity > 0)) {
        return LPTBUS_ERROR_ARGUMENT;
    }
    const Held held(bus);
    if (!held) return LPTBUS_ERROR_NOT_OPEN;
    // An open bus whose port is not open is refused as well.
    if (!held->master.port.is_open()) return LPTBUS_ERROR_NOT_OPEN;
    return scan(held->master, first, last, found, capacity);
}

LPTBUS_API int lptbus_bus_expander_write(lptbus_bus bus, int address, int pins)
{
    // pins must fit one byte, 0 to 255; the address is checked by lptbus_bus_write.
    if (pins < 0 || pins > kByteMask) return LPTBUS_ERROR_ARGUMENT;
    const unsigned char byte = static_cast<unsigned char>(pins);
    return lptbus_bus_write(bus, address, &byte, 1);
}

LPTBUS_API int lptbus_bus_expander_read(lptbus_bus bus, int address, int *pins)
{
    if (pins == nullptr) return LPTBUS_ERROR_ARGUMENT;
    unsigned char byte = 0;
    // The byte is copied to pins only when the read succeeded; any failure leaves pins at 0.
    const int result = lptbus_bus_read(bus, address, &byte, 1);
    *pins = result == LPTBUS_OK ? byte : 0;
    return result;
}

}  // extern "C"
