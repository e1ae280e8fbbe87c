#include "bus/register_modes.h"

#include <cctype>
#include <cstdio>

#include "base/numbers.h"
#include "bus/expander_address.h"

namespace lptbus::tool {

namespace {

constexpr char kPec = 'p';
constexpr std::string_view kModeLetters = "bwcsiW";
constexpr int kDefaultBlockLength = kLongestBlock;
constexpr int kByteBits = 8;
constexpr int kByteMask = 0xFF;

struct ModeWord {
    char letter;
    bool pec;
};

std::optional<ModeWord> read_mode_word(const std::string& word)
{
    if (word.empty() || word.size() > 2 || kModeLetters.find(word[0]) == std::string_view::npos) return std::nullopt;
    if (word.size() == 2 && word[1] != kPec) return std::nullopt;
    return ModeWord{word[0], word.size() == 2};
}

WordsError no_pec(const std::string& word)
{
    return {"MODE", "'" + word + "': the p asks for PEC (SMBus packet error checking), which lptbus does not "
                    "compute: give the letter without it"};
}

int number(const std::string& word)
{
    return static_cast<int>(*parse_number(word));
}

std::optional<WordsError> checked(const std::string& word, int high, const char* name, const std::string& what)
{
    std::string error = number_error(word, 0, high, what);
    if (error.empty()) return std::nullopt;
    return WordsError{name, std::move(error)};
}

std::string hex_word(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(value) & kMaxWord);
    return text;
}

std::string device(int address)
{
    return "the device at " + hex_byte(address);
}

std::string byte_list(const std::vector<int>& values)
{
    std::string text;
    for (const int value : values) {
        if (!text.empty()) text += ' ';
        text += hex_byte(value);
    }
    return text;
}

std::optional<WordsError> read_mode(const std::string& word, RegisterRead& read)
{
    const std::optional<ModeWord> mode = read_mode_word(word);
    if (!mode || mode->letter == 'W') {
        return WordsError{"MODE", "'" + word + "' is not a mode letter: b (byte data, the default), w (word data), "
                                  "c (write the register number, then read a byte) or i (I2C block)"};
    }
    if (mode->letter == 's') {
        return WordsError{"MODE", "'" + word + "': an SMBus block read takes its length from the device's first "
                                  "byte, which lptbus's transfers, of lengths given beforehand, cannot follow: read "
                                  "with i and a LENGTH"};
    }
    if (mode->pec) return no_pec(word);
    read.mode = static_cast<ReadMode>(mode->letter);
    read.length = read.mode == ReadMode::WordData ? 2 : read.mode == ReadMode::I2cBlock ? kDefaultBlockLength : 1;
    return std::nullopt;
}

std::optional<WordsError> write_mode(const std::string& word, RegisterWrite& write)
{
    const std::optional<ModeWord> mode = read_mode_word(word);
    if (!mode || mode->letter == 'W') {
        return WordsError{"MODE", "'" + word + "' is not a mode letter: b (byte data, the default), w (word data), "
                                  "c (the register number alone), s (SMBus block) or i (I2C block)"};
    }
    if (mode->pec) return no_pec(word);
    write.mode = static_cast<WriteMode>(mode->letter);
    return std::nullopt;
}

// How many values a mode writes, and the largest each may be.
std::optional<WordsError> check_values(const std::vector<std::string>& words, RegisterWrite& write)
{
    const char letter = static_cast<char>(write.mode);
    const std::string mode = std::string("mode ") + letter;
    switch (write.mode) {
    case WriteMode::ShortWrite:
        if (!words.empty()) return WordsError{"MODE", "mode c writes the register number alone: give no VALUE"};
        return std::nullopt;
    case WriteMode::ByteData:
    case WriteMode::WordData:
        if (words.size() != 1) {
            return WordsError{"VALUE", mode + " writes one VALUE after REGISTER; for more, use i (I2C block) or s "
                                       "(SMBus block)"};
        }
        break;
    case WriteMode::SmbusBlock:
    case WriteMode::I2cBlock:
        if (words.empty() || words.size() > kLongestBlock) {
            return WordsError{"VALUE", mode + " writes 1-" + std::to_string(kLongestBlock) + " values after REGISTER"};
        }
        break;
    }
    const int high = write.mode == WriteMode::WordData ? kMaxWord : kMaxByte;
    for (const std::string& word : words) {
        if (auto error = checked(word, high, "VALUE", "value")) return error;
        write.values.push_back(number(word));
    }
    return std::nullopt;
}

}  // namespace

bool mode_word(const std::string& word)
{
    return read_mode_word(word).has_value();
}

std::optional<WordsError> parse_read_words(const std::vector<std::string>& words, RegisterRead& read)
{
    read.mode = ReadMode::ReceiveByte;
    read.length = 1;
    if (words.empty()) return std::nullopt;
    if (auto error = checked(words[0], kMaxByte, "REGISTER", "register")) return error;
    read.reg = number(words[0]);
    read.mode = ReadMode::ByteData;
    if (words.size() > 1) {
        if (auto error = read_mode(words[1], read)) return error;
    }
    if (words.size() > 2) {
        if (read.mode != ReadMode::I2cBlock) return WordsError{"LENGTH", "a LENGTH goes only with mode i"};
        if (auto error = checked(words[2], kLongestBlock, "LENGTH", "length")) return error;
        read.length = number(words[2]);
        if (read.length == 0) return WordsError{"LENGTH", "length 0 reads nothing: give 1-32"};
    }
    if (words.size() > 3) {
        return WordsError{"", "'" + words[3] + "' was not expected: REGISTER, MODE and LENGTH are all the words "
                                               "after the address"};
    }
    return std::nullopt;
}

std::optional<WordsError> parse_write_words(const std::vector<std::string>& words, const char* single_name,
                                            RegisterWrite& write)
{
    const bool mode_given = words.size() > 1 && mode_word(words.back());
    const std::vector<std::string> values(words.begin() + 1, words.end() - (mode_given ? 1 : 0));
    const bool single = values.empty();
    std::string what = single ? single_name : "REGISTER";
    for (char& c : what) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto error = checked(words[0], kMaxByte, single ? single_name : "REGISTER", what)) return error;
    write.reg = number(words[0]);
    write.values.clear();
    write.mode = single ? WriteMode::ShortWrite : WriteMode::ByteData;
    if (mode_given) {
        if (auto error = write_mode(words.back(), write)) return error;
    }
    return check_values(values, write);
}

std::optional<WordsError> check_write_options(const RegisterWrite& write)
{
    const bool block = write.mode == WriteMode::SmbusBlock || write.mode == WriteMode::I2cBlock;
    if (block && write.mask) return WordsError{"-m", "a block write is not masked: -m goes with modes b, w and c"};
    if (block && write.read_back) {
        return WordsError{"-r", "a block write is not read back: -r goes with modes b, w and c"};
    }
    const int high = write.mode == WriteMode::WordData ? kMaxWord : kMaxByte;
    if (write.mask && *write.mask > high) {
        return WordsError{"-m", "mask " + std::to_string(*write.mask) + " is out of range 0-" + std::to_string(high)};
    }
    return std::nullopt;
}

RegisterRead read_of(const RegisterWrite& write)
{
    switch (write.mode) {
    case WriteMode::WordData: return {write.address, write.reg, ReadMode::WordData, 2};
    case WriteMode::ByteData: return {write.address, write.reg, ReadMode::ByteData, 1};
    default: return {write.address, 0, ReadMode::ReceiveByte, 1};
    }
}

std::string describe(const RegisterRead& read)
{
    const std::string reg = hex_byte(read.reg);
    const std::string number_written = "write register number " + reg + " to " + device(read.address);
    switch (read.mode) {
    case ReadMode::ReceiveByte: return "read a byte from " + device(read.address);
    case ReadMode::ByteData: return number_written + ", then read a byte";
    case ReadMode::WordData: return number_written + ", then read a word";
    case ReadMode::WriteThenReceive:
        return "write " + reg + " to " + device(read.address) + " and, after a STOP, read a byte from it";
    case ReadMode::I2cBlock: return number_written + ", then read " + std::to_string(read.length) + " bytes";
    }
    return {};
}

std::string describe(const RegisterWrite& write)
{
    const std::string where = " to register " + hex_byte(write.reg) + " of " + device(write.address);
    std::string text;
    switch (write.mode) {
    case WriteMode::ShortWrite: text = "write " + hex_byte(write.reg) + " to " + device(write.address); break;
    case WriteMode::ByteData: text = "write " + hex_byte(write.values.front()) + where; break;
    case WriteMode::WordData: {
        const int word = write.values.front();
        text = "write the word " + hex_word(word) + " (" + hex_byte(word & kByteMask) + ", then " +
               hex_byte((word >> kByteBits) & kByteMask) + ")" + where;
        break;
    }
    case WriteMode::SmbusBlock:
        text = "write the count " + std::to_string(write.values.size()) + " and the bytes " + byte_list(write.values) +
               where + " (an SMBus block write)";
        break;
    case WriteMode::I2cBlock:
        text = "write the bytes " + byte_list(write.values) + where + " (an I2C block write)";
        break;
    }
    if (write.mask) {
        const std::string mask = write.mode == WriteMode::WordData ? hex_word(*write.mask) : hex_byte(*write.mask);
        text += ", changing only the bits of mask " + mask + " (the rest as read first)";
    }
    if (write.read_back) text += ", and read it back";
    return text;
}

}  // namespace lptbus::tool
