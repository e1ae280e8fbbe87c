// START, STOP and byte transfer, built from the line operations. Every line
// change already waits one delay; the extra delays named here stretch the
// hold and setup times where a slave needs them most.
#include "lptbus.h"
#include "i2c/lines.h"
#include "port/port_io.h"

using namespace lptbus::port;

namespace lptbus::i2c {
namespace {

// A slave may hold SCL low to slow us down. A status register whose SCL bit
// never clears (no adapter, a shorted line) must not hang the caller: after
// this many reads that all found SCL low we give up, about 0.1 s on real
// hardware.
constexpr int kSclWaitLimit = 100'000;

constexpr int kMostSignificantBit = 0x80;
constexpr int kBitsPerByte = 8;

// After releasing SCL: wait until it reads high. False when it never did.
[[nodiscard]] bool scl_came_up()
{
    for (int reads = 0; reads < kSclWaitLimit; ++reads) {
        if (scl_is_high()) return true;
    }
    return false;
}

// Raises SCL and waits for it. False when a slave kept it low too long.
[[nodiscard]] bool clock_high()
{
    release_scl();
    return scl_came_up();
}

int start()
{
    release_sda();
    if (!clock_high()) return 0;
    delay();  // setup time of a (repeated) START
    pull_sda_low();  // SDA falls while SCL is high: START
    delay();  // hold time of the START
    pull_scl_low();
    return 0;
}

int stop()
{
    pull_sda_low();
    if (!clock_high()) return 0;
    delay();  // setup time of the STOP
    release_sda();  // SDA rises while SCL is high: STOP
    return 0;
}

int send_byte(int data)
{
    // assert: SCL held low by us
    write_control(kControlByteOut);
    for (int mask = kMostSignificantBit; mask != 0; mask >>= 1) {
        if ((data & mask) != 0) {
            release_sda();
        } else {
            pull_sda_low();
        }
        if (!clock_high()) return 0;
        pull_scl_low();
    }
    delay();
    release_sda();  // the slave's turn: it pulls SDA low to acknowledge
    if (!clock_high()) return 0;
    const bool acknowledged = !sda_is_high();
    pull_scl_low();
    return acknowledged ? 1 : 0;
}

int read_byte(int ack)
{
    // assert: SCL held low by us
    int value = 0;
    release_sda();  // the slave drives the data bits
    for (int bit = 0; bit < kBitsPerByte; ++bit) {
        if (!clock_high()) return 0;
        value = value * 2 + (sda_is_high() ? 1 : 0);
        pull_scl_low();
    }
    if (ack != 0) {
        pull_sda_low();
    } else {
        release_sda();  // no acknowledge: the slave stops sending
    }
    if (!clock_high()) return 0;
    delay();
    pull_scl_low();
    release_sda();
    return value;
}

}  // namespace
}  // namespace lptbus::i2c

extern "C" {

LPTBUS_API int iic_start(void)
{
    return port_is_open() ? lptbus::i2c::start() : 0;
}

LPTBUS_API int iic_stop(void)
{
    return port_is_open() ? lptbus::i2c::stop() : 0;
}

LPTBUS_API int iic_send_byte(int data)
{
    return port_is_open() ? lptbus::i2c::send_byte(data) : 0;
}

LPTBUS_API int iic_read_byte(int ack)
{
    return port_is_open() ? lptbus::i2c::read_byte(ack) : 0;
}

}  // extern "C"
