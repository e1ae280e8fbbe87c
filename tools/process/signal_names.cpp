#include "process/signal_names.h"

#include <array>
#include <csignal>
#include <string_view>

namespace lptbus::tool {

namespace {

struct SignalName {
    int number;
    std::string_view name;
};

// The signals that end a program by default, as C and POSIX name them.
constexpr std::array kSignalNames = {
    SignalName{SIGINT, "SIGINT"},   SignalName{SIGILL, "SIGILL"},   SignalName{SIGABRT, "SIGABRT"},
    SignalName{SIGFPE, "SIGFPE"},   SignalName{SIGSEGV, "SIGSEGV"}, SignalName{SIGTERM, "SIGTERM"},
#if !defined(_WIN32)
    SignalName{SIGHUP, "SIGHUP"},   SignalName{SIGQUIT, "SIGQUIT"}, SignalName{SIGKILL, "SIGKILL"},
    SignalName{SIGBUS, "SIGBUS"},   SignalName{SIGPIPE, "SIGPIPE"}, SignalName{SIGALRM, "SIGALRM"},
    SignalName{SIGUSR1, "SIGUSR1"}, SignalName{SIGUSR2, "SIGUSR2"}, SignalName{SIGXCPU, "SIGXCPU"},
    SignalName{SIGXFSZ, "SIGXFSZ"}, SignalName{SIGSYS, "SIGSYS"},   SignalName{SIGTRAP, "SIGTRAP"},
#endif
};

}  // namespace

std::string signal_name(int signal_number)
{
    for (const SignalName& known : kSignalNames) {
        if (known.number == signal_number) return std::string(known.name);
    }
    return "signal " + std::to_string(signal_number);
}

}  // namespace lptbus::tool
