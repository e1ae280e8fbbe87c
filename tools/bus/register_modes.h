// How i2cget and i2cset reach a device's register, by the mode letter after
// their words, and how get and set, which take the same words without a bus
// number, read them:
//
//   get ADDRESS                      a byte read (SMBus receive byte)
//   get ADDRESS REGISTER [b]         the register number written, a repeated
//                                    START, a byte read (read byte data)
//   get ADDRESS REGISTER w           ... two bytes read, low byte first (read word data)
//   get ADDRESS REGISTER c           the register number written and a STOP,
//                                    then a byte read
//   get ADDRESS REGISTER i [LENGTH]  ... LENGTH bytes read (1-32, default 32)
//   set ADDRESS BYTE                 one byte written (a short write, mode c)
//   set ADDRESS REGISTER VALUE [b]   the register number and the byte
//   set ADDRESS REGISTER VALUE w     ... and the word, low byte first
//   set ADDRESS REGISTER VALUE... s  ... the count, then the bytes (SMBus block)
//   set ADDRESS REGISTER VALUE... i  ... the bytes (I2C block)
//
// An SMBus block read (s) takes its length from the device's first byte,
// which a transfer of lengths given beforehand cannot follow, and lptbus
// computes no PEC (the p after a letter): both are refused, saying so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"

namespace lptbus::tool {

inline constexpr int kMaxWord = 0xFFFF;
inline constexpr int kLongestBlock = 32;  // the SMBus block limit, which i2c-tools keep to

enum class ReadMode : char {
    ReceiveByte = '-',  // no register
    ByteData = 'b',
    WordData = 'w',
    WriteThenReceive = 'c',
    I2cBlock = 'i',
};

enum class WriteMode : char {
    ShortWrite = 'c',
    ByteData = 'b',
    WordData = 'w',
    SmbusBlock = 's',
    I2cBlock = 'i',
};

struct RegisterRead {
    int address = 0;
    int reg = 0;  // unused for ReceiveByte
    ReadMode mode = ReadMode::ReceiveByte;
    int length = 1;  // bytes read: 2 for a word, LENGTH for a block
};

struct RegisterWrite {
    int address = 0;
    int reg = 0;  // the register number, or the byte of a short write
    std::vector<int> values;
    WriteMode mode = WriteMode::ShortWrite;
    std::optional<int> mask;  // -m: only the bits set in it change
    bool read_back = false;   // -r
};

// The words after the address. `words` must not be empty for a write;
// `single_name` names the one word of a short write (VALUE for set,
// REGISTER for i2cset, which calls it the data address).
std::optional<WordsError> parse_read_words(const std::vector<std::string>& words, RegisterRead& read);
std::optional<WordsError> parse_write_words(const std::vector<std::string>& words, const char* single_name,
                                            RegisterWrite& write);

// -m and -r with the mode: a usage error for a block, which is neither
// masked nor read back.
std::optional<WordsError> check_write_options(const RegisterWrite& write);

// A word that is a mode letter (with p or not): a last word to take as the
// mode, not as a value.
bool mode_word(const std::string& word);

// The read that shows what a write left in the register: for -m and -r.
RegisterRead read_of(const RegisterWrite& write);

// What a read or a write does, for the question before it: "write 0x55 to
// register 0x00 of the device at 0x50".
std::string describe(const RegisterRead& read);
std::string describe(const RegisterWrite& write);

// The mode letters a read takes, for --help and completion.
inline constexpr const char* kReadModeLetters = "b|w|c|i";
inline constexpr const char* kWriteModeLetters = "b|w|c|s|i";

}  // namespace lptbus::tool
