#include "i2c/transfer.h"

#include <span>

#include "i2c/address_byte.h"
#include "i2c/bus.h"

namespace lptbus::i2c {
namespace {

constexpr int kAddressByte = -1;  // a failure at the address, in lptbus_i2c_result::byte
constexpr unsigned kKnownFlags = LPTBUS_I2C_READ;

// A busy device is asked again after this sleep, as at24 does between tries.
constexpr int kPollIntervalMs = 1;
constexpr std::uint64_t kNsPerMs = 1'000'000;

bool reads(const lptbus_i2c_msg &message)
{
    return (message.flags & LPTBUS_I2C_READ) != 0;
}

// The index of the first message the library cannot send (an address above
// 0x7F, a flag it does not know, no buffer for its bytes), or the count when
// it can send them all.
int first_unsendable(const lptbus_i2c_msg *messages, int count)
{
    const std::span<const lptbus_i2c_msg> all(messages, static_cast<std::size_t>(count));
    for (std::size_t index = 0; index < all.size(); ++index) {
        const lptbus_i2c_msg &message = all[index];
        if (message.addr > kHighestAddress || (static_cast<unsigned>(message.flags) & ~kKnownFlags) != 0 ||
            (message.len != 0 && message.buf == nullptr)) {
            return static_cast<int>(index);
        }
    }
    return count;
}

// Where one message stopped: its code and the byte (kAddressByte for the
// START or the address).
struct Outcome {
    int status = LPTBUS_OK;
    int byte = kAddressByte;
};

// Expects the bus idle for the first message, SCL held low by us (after a
// byte of the message before) for the others; leaves SCL low after the last
// byte.
Outcome send_message(Master &master, const lptbus_i2c_msg &message, bool first)
{
    if (const Result result = first ? begin(master) : start(master); result != Result::Ok) {
        return {status_of(result, LPTBUS_OK)};
    }
    if (const Result result = send_byte(master, address_byte(message.addr, reads(message))); result != Result::Ok) {
        return {status_of(result, LPTBUS_ERROR_NACK_ADDRESS)};
    }
    if (reads(message) && message.len == 0 && sda_held_low(master)) {
        // A quick read of a device whose first bit is 0: the slave is sending
        // and holds SDA low, so neither a STOP nor a repeated START could be
        // made. Its byte is clocked out and refused, as the last byte of any
        // read is.
        const Received rest = read_byte(master, false);
        if (rest.result != Result::Ok) return {status_of(rest.result, LPTBUS_OK), 0};
    }
    for (int index = 0; index < message.len; ++index) {
        Result result;
        if (reads(message)) {
            const bool more = index + 1 < message.len;  // NACK on the last byte lets the slave go
            const Received received = read_byte(master, more);
            message.buf[index] = static_cast<unsigned char>(received.byte);
            result = received.result;
        } else {
            result = send_byte(master, message.buf[index]);
        }
        if (result != Result::Ok) return {status_of(result, LPTBUS_ERROR_NACK_DATA), index};
    }
    return {};
}

}  // namespace

int status_of(Result result, int nack_code)
{
    switch (result) {
    case Result::Nack: return nack_code;
    case Result::ClockTimeout: return LPTBUS_ERROR_TIMEOUT;
    case Result::NoPort: return LPTBUS_ERROR_NOT_OPEN;
    case Result::SdaHeld: return LPTBUS_ERROR_SDA_HELD;
    case Result::Ok: break;
    }
    return LPTBUS_OK;
}

int transfer(Master &master, const lptbus_i2c_msg *messages, int count, lptbus_i2c_result *where)
{
    lptbus_i2c_result result{LPTBUS_OK, 0, kAddressByte};
    if (count < 0 || (count > 0 && messages == nullptr)) {
        result.status = LPTBUS_ERROR_ARGUMENT;
    } else if (const int unsendable = first_unsendable(messages, count); unsendable < count) {
        result.status = LPTBUS_ERROR_ARGUMENT;
        result.message = unsendable;
    } else if (!master.port.is_open()) {
        result.status = LPTBUS_ERROR_NOT_OPEN;
    } else {
        for (; result.message < count; ++result.message) {
            const Outcome outcome = send_message(master, messages[result.message], result.message == 0);
            if (outcome.status != LPTBUS_OK) {
                result.status = outcome.status;
                result.byte = outcome.byte;
                break;
            }
        }
        // One STOP ends the transaction, failed or not. After a clock timeout
        // it is tried all the same: a slave that has let go meanwhile sees it.
        if (count > 0 && stop(master) == Result::ClockTimeout) {
            release(master);
            if (result.status == LPTBUS_OK) result.status = LPTBUS_ERROR_TIMEOUT;
        }
    }
    if (where != nullptr) *where = result;
    return result.status;
}

int transfer_polled(Master &master, const lptbus_i2c_msg *messages, int count, lptbus_i2c_result *where,
                    int timeout_ms)
{
    const platform::Services &services = master.port.services;
    const std::uint64_t deadline =
        services.now_ns() + static_cast<std::uint64_t>(timeout_ms > 0 ? timeout_ms : 0) * kNsPerMs;
    lptbus_i2c_result result{};
    for (int tries = 1;; ++tries) {
        transfer(master, messages, count, &result);
        const bool busy = result.status == LPTBUS_ERROR_NACK_ADDRESS && result.message == 0;
        // The try count bounds the polling under a clock that does not move.
        if (!busy || tries > timeout_ms || services.now_ns() >= deadline) break;
        services.sleep_ms(kPollIntervalMs);
    }
    if (where != nullptr) *where = result;
    return result.status;
}

}  // namespace lptbus::i2c
