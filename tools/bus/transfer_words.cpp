#include "bus/transfer_words.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/numbers.h"
#include "bus/expander_address.h"
#include "bus/reserved_addresses.h"

namespace lptbus::tool {

namespace {

constexpr char kRead = 'r';
constexpr char kWrite = 'w';
constexpr char kAt = '@';

// i2ctransfer's data suffixes: the byte fills the rest of its message as it
// is (=), counting up (+) or down (-). Its pseudo-random sequence (p) is
// not taken: lptbus cannot repeat i2ctransfer's generator.
constexpr char kSame = '=';
constexpr char kCountUp = '+';
constexpr char kCountDown = '-';
constexpr char kPseudoRandom = 'p';
constexpr std::array kSuffixes = {kSame, kCountUp, kCountDown, kPseudoRandom};
constexpr int kByteMask = 0xFF;

// "w2@0x50" or "r8": the message without its data; nullopt when the word is
// none. The address is -1 when the word does not give one.
std::optional<BusMessage> message_word(const std::string& word, std::string& error)
{
    if (word.empty() || (word.front() != kRead && word.front() != kWrite)) return std::nullopt;
    const auto at = word.find(kAt);
    const auto length = parse_number(std::string_view(word).substr(1, at == std::string::npos ? at : at - 1));
    if (!length || *length > kLongestMessage) {
        error = "'" + word + "': the length is not a number 0-65535";
        return std::nullopt;
    }
    BusMessage message;
    message.read = word.front() == kRead;
    message.address = -1;
    message.bytes.resize(static_cast<std::size_t>(*length));
    if (at != std::string::npos) {
        const auto address = parse_number(std::string_view(word).substr(at + 1));
        if (!address || *address > kHighestAddress) {
            error = "'" + word + "': the address is not a 7-bit address 0x00-0x7f";
            return std::nullopt;
        }
        if (reserved_address(static_cast<int>(*address))) {
            error = "'" + word + "': " + reserved_refusal(static_cast<int>(*address));
            return std::nullopt;
        }
        message.address = static_cast<int>(*address);
    }
    return message;
}

// A data word: its byte, and what the bytes after it in the message are;
// the number of bytes it fills, 0 when it is none.
std::size_t data_word(const std::string& word, BusMessage& message, std::size_t left, std::string& error)
{
    const char suffix = word.empty() ? '\0' : word.back();
    const bool suffixed = std::find(kSuffixes.begin(), kSuffixes.end(), suffix) != kSuffixes.end();
    const auto byte = parse_number(std::string_view(word).substr(0, word.size() - (suffixed ? 1 : 0)));
    if (!byte || *byte > kMaxByte) {
        error = "'" + word + "' is not a data byte 0-255";
        return 0;
    }
    if (suffix == kPseudoRandom) {
        error = "'" + word + "': i2ctransfer's pseudo-random bytes (p) are not taken: give the bytes";
        return 0;
    }
    const std::size_t count = suffixed ? left : 1;
    int value = static_cast<int>(*byte);
    for (std::size_t i = 0; i < count; ++i) {
        message.bytes[message.bytes.size() - left + i] = static_cast<unsigned char>(value & kByteMask);
        if (suffix == kCountUp) ++value;
        if (suffix == kCountDown) --value;
    }
    return count;
}

}  // namespace

TransferWords parse_transfer_words(const std::vector<std::string>& words)
{
    TransferWords parsed;
    std::string& error = parsed.error;
    std::size_t data_left = 0;  // data bytes the last write message still expects
    for (const std::string& word : words) {
        if (data_left > 0) {
            data_left -= data_word(word, parsed.messages.back(), data_left, error);
            if (!error.empty()) break;
            continue;
        }
        std::optional<BusMessage> message = message_word(word, error);
        if (!error.empty()) break;
        if (!message) {
            error = "'" + word + "' is not a message such as w2@0x50 or r8 (or the write before has all its bytes)";
            break;
        }
        if (message->address < 0) {
            if (parsed.messages.empty()) {
                error = "'" + word + "': the first message needs an address, e.g. " + word + "@0x50";
                break;
            }
            message->address = parsed.messages.back().address;
        }
        if (!message->read) data_left = message->bytes.size();
        parsed.messages.push_back(std::move(*message));
    }
    if (error.empty() && data_left > 0) {
        error = "the last write is " + std::to_string(data_left) + " data byte" + (data_left == 1 ? "" : "s") + " short";
    }
    if (error.empty() && parsed.messages.empty()) error = "no messages: give e.g. w1@0x50 0x00 r2";
    if (!error.empty()) parsed.messages.clear();
    return parsed;
}

}  // namespace lptbus::tool
