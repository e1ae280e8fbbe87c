#include "platform/bench_environment.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

#include "platform/dynamic_library.h"
#include "platform/environment.h"

namespace lptbus::platform {

namespace {

constexpr const char *kVariable = "LPTBUS_BENCH";
constexpr const char *kLibraryVariable = "LPTBUS_BENCH_LIBRARY";  // the bench library's path, when not beside this one
constexpr const char *kEntry = "lptbus_bench_attach_process";
constexpr int kNoPort = 0xFF;  // what a port with nothing behind it reads

#define LPTBUS_TEXT(x) #x
#define LPTBUS_NUMBER_TEXT(x) LPTBUS_TEXT(x)
#if defined(_WIN32)
constexpr const char *kLibrary = "lptbus_bench.dll";
constexpr char kFolderSeparator = '\\';
#else
constexpr const char *kLibrary = "liblptbus_bench.so." LPTBUS_NUMBER_TEXT(LPTBUS_VERSION_MAJOR);
constexpr char kFolderSeparator = '/';
#endif

constexpr const char *kErrorEntry = "lptbus_bench_error";

using AttachFunction = int (*)(const char *, lptbus_platform *, ClockFunction *, void **);
using ErrorFunction = const char *(*)();

struct BenchEntries {
    AttachFunction attach = nullptr;
    ErrorFunction error = nullptr;
    std::string failure;  // why there is no attach
};

int no_port_read(void *, int)
{
    return kNoPort;
}

void no_port_write(void *, int, int) {}

// The folder this library was loaded from, with its separator; empty when
// unknown.
std::string own_folder()
{
    std::string path;
#if defined(_WIN32)
    HMODULE self = nullptr;
    char name[MAX_PATH];
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&bench_from_environment), &self) &&
        GetModuleFileNameA(self, name, sizeof name) != 0) {
        path = name;
    }
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&bench_from_environment), &info) != 0 && info.dli_fname != nullptr) {
        path = info.dli_fname;
    }
#endif
    const auto separator = path.find_last_of(kFolderSeparator);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

BenchEntries entries_of(void *library)
{
    return {reinterpret_cast<AttachFunction>(library_symbol(library, kEntry)),
            reinterpret_cast<ErrorFunction>(library_symbol(library, kErrorEntry)), {}};
}

// The library LPTBUS_BENCH_LIBRARY names, and none other: a path that
// cannot serve is reported, never quietly replaced by the default bench.
BenchEntries named_bench(const std::string &path)
{
    BenchEntries found;
    struct stat entry_status {};
    if (stat(path.c_str(), &entry_status) != 0) {
        found.failure = std::string("which cannot be found (") + std::strerror(errno) + ")";
    } else if (S_ISDIR(entry_status.st_mode)) {
        found.failure = "which is a folder, not a library";
    } else if (const LoadedLibrary loaded = load_library(path.c_str()); loaded.handle == nullptr) {
        found.failure = "which cannot be loaded as a shared library (" + loaded.reason + ")";
    } else if (found = entries_of(loaded.handle); found.attach == nullptr) {
        found.failure = std::string("which is not the bench library (it has no ") + kEntry + ")";
    }
    if (!found.failure.empty()) found.failure = std::string(kLibraryVariable) + " names " + path + ", " + found.failure;
    return found;
}

// The bench library named by LPTBUS_BENCH_LIBRARY, else the one beside
// this one, else wherever the loader finds it.
BenchEntries find_bench()
{
    const std::optional<std::string> named = environment_variable(kLibraryVariable);
    if (named && !named->empty()) return named_bench(*named);
    LoadedLibrary loaded = load_library((own_folder() + kLibrary).c_str());
    if (loaded.handle == nullptr) loaded = load_library(kLibrary);
    if (loaded.handle == nullptr) {
        BenchEntries none;
        none.failure = std::string(kVariable) + " is set, but the bench library " + kLibrary + " cannot be loaded (" +
                       loaded.reason + ")";
        return none;
    }
    BenchEntries found = entries_of(loaded.handle);
    if (found.attach == nullptr) {
        found.failure = std::string("the library found as ") + kLibrary + " is not the bench library (it has no " +
                        kEntry + ")";
    }
    return found;
}

}  // namespace

bool bench_from_environment(lptbus_platform &services, Clock &bench_clock)
{
    const std::optional<std::string> options = environment_variable(kVariable);
    if (!options) return false;
    const BenchEntries bench = find_bench();
    ClockFunction now_ns = nullptr;
    void *context = nullptr;
    if (bench.attach != nullptr) {
        const int attached = bench.attach(options->c_str(), &services, &now_ns, &context);
        if (attached == LPTBUS_OK && now_ns != nullptr) {
            bench_clock = Clock{now_ns, context};
            return true;
        }
        const char *reason = bench.error != nullptr ? bench.error() : "?";
        if (attached == LPTBUS_ERROR_ARGUMENT) {
            std::fprintf(stderr, "lptbus: %s describes no bench (%s): no port is touched\n", kVariable, reason);
        } else {
            std::fprintf(stderr, "lptbus: the bench of %s cannot be set up (%s): no port is touched\n", kVariable,
                         reason);
        }
    } else {
        std::fprintf(stderr, "lptbus: %s: no port is touched\n", bench.failure.c_str());
    }
    services.port_read = no_port_read;
    services.port_write = no_port_write;
    return true;
}

}  // namespace lptbus::platform
