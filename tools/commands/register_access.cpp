/*
 * Carries out register reads and writes as bus messages. bytes_read builds the messages each
 * ReadMode needs. read_register formats the bytes read. write_register works out the value to
 * send, and under a mask first reads the register and merges the old bits in. It sends one write
 * message. Under read_back it rereads through the same read_of(write) request and compares. A
 * mismatch is thrown as no_answer.
 */
#include "commands/register_access.h"

#include <cstdio>
#include <vector>

#include "base/errors.h"
#include "base/numbers.h"
#include "bus/messages.h"
#include "output/i2c_tools_format.h"

namespace lptbus::tool {

namespace {

constexpr unsigned kByteBits = 8;
constexpr int kByteMask = 0xFF;

std::vector<unsigned char> room(int length)
{
    // A zeroed buffer of length bytes for a read to fill.
    return std::vector<unsigned char>(static_cast<std::size_t>(length));
}

unsigned char byte_of(int value)
{
    // Keeps the low eight bits: 0x1234 gives 0x34.
    return static_cast<unsigned char>(value & kByteMask);
}

// A word goes low byte first, as SMBus sends it.
int word_of(const std::vector<unsigned char>& bytes)
{
    // Needs at least two bytes: {0x34, 0x12} gives 0x1234.
    return bytes[0] | (bytes[1] << kByteBits);
}

std::string hex_word_lower(int word)
{
    // "0x" plus four digits plus the terminator fit in 7 bytes, and masking with kMaxWord keeps
    // the digits to four.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(word) & kMaxWord);
    return text;
}

// The bytes read, as the mode gives them.
std::vector<unsigned char> bytes_read(Session& session, const RegisterRead& read)
{
    WriteCycles& cycles = session.write_cycles();
    const unsigned char reg = byte_of(read.reg);
    // A receive byte writes no register number, only one read of a byte.
    if (read.mode == ReadMode::ReceiveByte) {
        std::vector<BusMessage> messages = {{read.address, true, room(1)}};
        transfer_or_fail(messages, cycles);
        return messages.back().bytes;
    }
    // The register number goes in one transfer and the read in another, so they are two separate
    // transactions instead of one with a repeated START.
    if (read.mode == ReadMode::WriteThenReceive) {
        std::vector<BusMessage> pointer = {{read.address, false, {reg}}};
        transfer_or_fail(pointer, cycles);
        std::vector<BusMessage> messages = {{read.address, true, room(1)}};
        transfer_or_fail(messages, cycles);
        return messages.back().bytes;
    }
    // Every other mode writes the register number and reads read.length bytes in the same
    // transaction.
    std::vector<BusMessage> messages = {{read.address, false, {reg}}, {read.address, true, room(read.length)}};
    transfer_or_fail(messages, cycles);
    return messages.back().bytes;
}

// The value a read found, as one number: a byte or a word.
int value_read(Session& session, const RegisterRead& read)
{
    const std::vector<unsigned char> bytes = bytes_read(session, read);
    // Only a word combines two bytes; every other mode yields the first byte.
    return read.mode == ReadMode::WordData ? word_of(bytes) : bytes[0];
}

std::string shown(const RegisterRead& read, int value)
{
    return read.mode == ReadMode::WordData ? hex_word_lower(value) : hex_lower(value);
}

std::vector<unsigned char> bytes_to_write(const RegisterWrite& write, int value)
{
    // The register number always leads; a short write sends it alone.
    std::vector<unsigned char> bytes = {byte_of(write.reg)};
    switch (write.mode) {
    case WriteMode::ShortWrite: break;
    case WriteMode::ByteData: bytes.push_back(byte_of(value)); break;
    case WriteMode::WordData:
        bytes.push_back(byte_of(value));
        bytes.push_back(byte_of(value >> kByteBits));
        break;
    // An SMBus block puts the value count before the values: values {1, 2, 3} at register 0x10
    // send 0x10 0x03 0x01 0x02 0x03, while an I2C block sends 0x10 0x01 0x02 0x03.
    case WriteMode::SmbusBlock:
        bytes.push_back(byte_of(static_cast<int>(write.values.size())));
        [[fallthrough]];
    case WriteMode::I2cBlock:
        for (const int v : write.values) bytes.push_back(byte_of(v));
        break;
    }
    return bytes;
}

}  // namespace

std::string read_register(Session& session, const RegisterRead& read)
{
    const std::vector<unsigned char> bytes = bytes_read(session, read);
    // A word prints as one 4-digit number; other modes print each byte.
    if (read.mode == ReadMode::WordData) return hex_word_lower(word_of(bytes));
    std::string line;
    for (const unsigned char byte : bytes) {
        if (!line.empty()) line += ' ';
        line += hex_lower(byte);
    }
    return line;
}

std::string write_register(Session& session, const RegisterWrite& write)
{
    // A short write sends its byte as the register number.
    int value = write.mode == WriteMode::ShortWrite ? write.reg : write.values.empty() ? 0 : write.values.front();
    const RegisterRead check = read_of(write);
    if (write.mask) {
        const int old = value_read(session, check);
        // Only the mask's bits come from the new value: value 0xa5, mask 0x0f, old 0x30 give 0x35.
        value = (value & *write.mask) | (old & ~*write.mask);
    }
    // The merged value replaces what is sent: in the register byte for a short write, in the
    // single value for byte and word data.
    RegisterWrite sent = write;
    if (write.mode == WriteMode::ShortWrite) {
        sent.reg = value;
    } else if (write.mode == WriteMode::ByteData || write.mode == WriteMode::WordData) {
        sent.values = {value};
    }
    std::vector<BusMessage> messages = {{write.address, false, bytes_to_write(sent, value)}};
    transfer_or_fail(messages, session.write_cycles());
    // Without read_back, the empty string tells the caller to print nothing.
    if (!write.read_back) return {};

    // Uses the same check request as the mask's read, so a word is compared as a word and a byte
    // as a byte.
    const int found = value_read(session, check);
    if (found != value) {
        const std::string device = "the device at " + hex_byte(write.address);
        const std::string where =
            write.mode == WriteMode::ShortWrite ? device : "register " + hex_byte(write.reg) + " of " + device;
        // The message names the value written and the value found, and names the register only
        // when there is one besides the address.
        throw no_answer("wrote " + shown(check, value) + " to " + where + " and read back " + shown(check, found));
    }
    return "read back " + shown(check, found) + ", as written";
}

}  // namespace lptbus::tool
