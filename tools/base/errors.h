// How a command fails: the exit status it leaves and the sentence for stderr.
#pragma once

#include <stdexcept>
#include <string>

namespace lptbus::tool {

// Exit statuses, as the i2c-tools family uses them.
enum ExitStatus : int {
    kExitOk = 0,
    kExitNoAnswer = 1,  // a device did not answer, or a bus check failed
    kExitSetup = 2,     // bad usage, or no adapter / backend to work with
};

class ToolError : public std::runtime_error {
public:
    // What the failure is about, when the message names it already.
    enum class Cause : unsigned char {
        Other,
        Lines,        // what the bus lines do
        DisplayBusy,  // the display's busy flag never went down
    };

    ToolError(ExitStatus status, const std::string& message, Cause cause = Cause::Other)
        : std::runtime_error(message), status_(status), cause_(cause)
    {
    }
    ExitStatus status() const { return status_; }
    // The message already says what the bus lines do.
    bool about_lines() const { return cause_ == Cause::Lines; }
    bool display_stayed_busy() const { return cause_ == Cause::DisplayBusy; }

private:
    ExitStatus status_;
    Cause cause_;
};

// Why a command's words do not parse: the word's name (REGISTER, VALUE,
// MODE, LENGTH) and the sentence, as a usage error shows them.
struct WordsError {
    std::string name;
    std::string message;
};

inline ToolError no_answer(const std::string& message)
{
    return ToolError(kExitNoAnswer, message);
}

// A failure of the lines themselves, found by looking at them.
inline ToolError line_fault(const std::string& message)
{
    return ToolError(kExitNoAnswer, message, ToolError::Cause::Lines);
}

// The display never reported itself ready.
inline ToolError display_busy(const std::string& what)
{
    return ToolError(kExitNoAnswer, what + ": the display stayed busy: check its wiring and supply",
                     ToolError::Cause::DisplayBusy);
}

inline ToolError setup_error(const std::string& message)
{
    return ToolError(kExitSetup, message);
}

// What every command says when it finds SCL held low by something else.
inline constexpr const char* kSclHeldLow =
    "SCL is held low by something on the bus (a device stretching the clock for ever, or a short "
    "to ground)";
inline constexpr const char* kSclAdvice = "run 'lptbus selftest'";

// ... and when a device holds SDA low through the nine pulses that free it.
inline constexpr const char* kSdaHeldLow =
    "SDA is held low by something on the bus, and nine clock pulses did not free it (run 'lptbus recover', "
    "check the wiring and the devices' supply)";

// ... and when a device lets SCL go, but later than the library waits for it.
inline std::string clock_stretched_past_bound(int reads, int bound)
{
    std::string message = "SCL is stretched past the clock-stretch bound: a device held it low for ";
    message += std::to_string(reads);
    message += " status reads after a clock pulse, and the library waits for ";
    message += std::to_string(bound);
    return message;
}

}  // namespace lptbus::tool
