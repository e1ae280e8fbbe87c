#include "machine_ports.h"

#include <cerrno>
#include <filesystem>
#include <string_view>

#if defined(__linux__) && (defined(__i386__) || defined(__x86_64__))
#  include <sys/io.h>
#endif

namespace lptbus::test {

namespace {

constexpr unsigned long kRegisters = 3;

std::string first_entry(const std::filesystem::path& folder, std::string_view prefix)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().filename().string().starts_with(prefix)) return entry.path().string();
    }
    return {};
}

}  // namespace

int ioperm_refusal(int base)
{
#if defined(__linux__) && (defined(__i386__) || defined(__x86_64__))
    const auto first = static_cast<unsigned long>(base);
    if (ioperm(first, kRegisters, 1) != 0) return errno;
    ioperm(first, kRegisters, 0);
    return 0;
#else
    static_cast<void>(base);
    return -1;
#endif
}

std::string parport_on_this_machine()
{
    std::string found = first_entry("/proc/sys/dev/parport", "parport");
    return found.empty() ? first_entry("/dev", "parport") : found;
}

}  // namespace lptbus::test
