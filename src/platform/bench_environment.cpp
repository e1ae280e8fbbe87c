#include "platform/bench_environment.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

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
};

int no_port_read(void *, int)
{
    return kNoPort;
}

void no_port_write(void *, int, int) {}

// Set-uid and set-gid programs (and others the loader runs securely) get
// nothing: the bench would let the caller choose what such a program loads.
const char *trusted_variable(const char *name)
{
#if defined(_WIN32)
    return std::getenv(name);
#elif defined(__GLIBC__)
    return secure_getenv(name);
#else
    return issetugid() ? nullptr : std::getenv(name);
#endif
}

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

// The bench library named by LPTBUS_BENCH_LIBRARY, else the one beside
// this one, else wherever the loader finds it.
BenchEntries find_bench()
{
    const char *named = trusted_variable(kLibraryVariable);
    const std::string first = named != nullptr && named[0] != '\0' ? std::string(named) : own_folder() + kLibrary;
#if defined(_WIN32)
    HMODULE library = LoadLibraryA(first.c_str());
    if (library == nullptr) library = LoadLibraryA(kLibrary);
    if (library == nullptr) return {};
    return {reinterpret_cast<AttachFunction>(reinterpret_cast<void *>(GetProcAddress(library, kEntry))),
            reinterpret_cast<ErrorFunction>(reinterpret_cast<void *>(GetProcAddress(library, kErrorEntry)))};
#else
    void *library = dlopen(first.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return {};
    return {reinterpret_cast<AttachFunction>(dlsym(library, kEntry)),
            reinterpret_cast<ErrorFunction>(dlsym(library, kErrorEntry))};
#endif
}

}  // namespace

bool bench_from_environment(lptbus_platform &services, Clock &bench_clock)
{
    const char *options = trusted_variable(kVariable);
    if (options == nullptr) return false;
    const BenchEntries bench = find_bench();
    ClockFunction now_ns = nullptr;
    void *context = nullptr;
    if (bench.attach != nullptr && bench.attach(options, &services, &now_ns, &context) == LPTBUS_OK &&
        now_ns != nullptr) {
        bench_clock = Clock{now_ns, context};
        return true;
    }
    if (bench.attach == nullptr) {
        std::fprintf(stderr, "lptbus: %s is set, but the bench library %s cannot be loaded: no port is touched\n",
                     kVariable, kLibrary);
    } else {
        std::fprintf(stderr, "lptbus: %s describes no bench (%s): no port is touched\n", kVariable,
                     bench.error != nullptr ? bench.error() : "?");
    }
    services.port_read = no_port_read;
    services.port_write = no_port_write;
    return true;
}

}  // namespace lptbus::platform
