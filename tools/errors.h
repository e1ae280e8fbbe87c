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
    ToolError(ExitStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
    ExitStatus status() const { return status_; }

private:
    ExitStatus status_;
};

inline ToolError no_answer(const std::string& message)
{
    return ToolError(kExitNoAnswer, message);
}

inline ToolError setup_error(const std::string& message)
{
    return ToolError(kExitSetup, message);
}

}  // namespace lptbus::tool
