#include "sim/files/temporary_files.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

namespace lptbus::files {

namespace {

// A trace, a picture and a report at most, with room to spare. The names
// live in fixed storage: a signal handler may only look, not allocate.
constexpr std::size_t kSlots = 8;
constexpr std::size_t kLongestPath = 4096;  // PATH_MAX on Linux

struct Slot {
    volatile std::sig_atomic_t used = 0;
    std::array<char, kLongestPath> path{};
};

std::array<Slot, kSlots> slots;
volatile std::sig_atomic_t remove_on_signals = 0;

#if defined(_WIN32)
constexpr std::array kEndingSignals = {SIGINT, SIGTERM};
#else
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT};
#endif

extern "C" void remove_and_end(int signal_number)
{
    temporaries().remove_all_now();
    // Then end as the signal would have ended the process.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void handle_ending_signals()
{
    static bool handled = false;
    if (handled || remove_on_signals == 0) return;
    handled = true;
    for (const int signal_number : kEndingSignals) {
        // A signal the caller chose to ignore stays ignored.
        if (std::signal(signal_number, remove_and_end) == SIG_IGN) std::signal(signal_number, SIG_IGN);
    }
}

}  // namespace

void TemporaryFiles::remove_on_ending_signals()
{
    remove_on_signals = 1;
}

void TemporaryFiles::add(const std::string& path)
{
    if (path.size() >= kLongestPath) return;
    handle_ending_signals();
    for (Slot& slot : slots) {
        if (slot.used != 0) continue;
        std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
        slot.used = 1;
        return;
    }
}

void TemporaryFiles::remove(const std::string& path)
{
    for (Slot& slot : slots) {
        if (slot.used != 0 && path == slot.path.data()) slot.used = 0;
    }
}

void TemporaryFiles::remove_all_now()
{
    for (Slot& slot : slots) {
        if (slot.used != 0) ::unlink(slot.path.data());
    }
}

void TemporaryFiles::forget_all()
{
    for (Slot& slot : slots) slot.used = 0;
}

TemporaryFiles& temporaries()
{
    static TemporaryFiles files;
    return files;
}

}  // namespace lptbus::files
