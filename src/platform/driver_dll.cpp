#include "platform/driver_dll.h"

#if defined(_WIN32)

#include <windows.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "platform/builtin_services.h"
#include "platform/dynamic_library.h"
#include "platform/environment.h"

namespace lptbus::platform::driver_dll {
namespace {

// The drivers declare `short __stdcall Inp32(short)`, `void __stdcall
// Out32(short, short)` and, in inpout's own, `BOOL __stdcall
// IsInpOutDriverOpen(void)`. A 64-bit program knows one calling convention
// only. A 32-bit driver exports the plain names from a .def file, or without
// one the stdcall-decorated names: `_Inp32@4` as Microsoft's compiler spells
// them, `Inp32@4` as MinGW's does.
using Inp32 = short(__stdcall *)(short address);
using Out32 = void(__stdcall *)(short address, short value);
using DriverOpen = BOOL(__stdcall *)();

constexpr std::array kInpNames = {"Inp32", "_Inp32@4", "Inp32@4"};
constexpr std::array kOutNames = {"Out32", "_Out32@8", "Out32@8"};
constexpr std::array kDriverOpenNames = {"IsInpOutDriverOpen", "_IsInpOutDriverOpen@0", "IsInpOutDriverOpen@0"};

#if defined(_WIN64)
constexpr int kProgramBits = 64;
#else
constexpr int kProgramBits = 32;
#endif

constexpr int kNoHardware = 0xFF;  // nothing drives the bus: all ones
constexpr int kByteMask = 0xFF;
constexpr int kReasonCapacity = 256;

const OpenedPort &port_of(void *context)
{
    return *static_cast<const OpenedPort *>(context);
}

// The driver's signed 16-bit argument, bit for bit.
short driver_argument(int value)
{
    return static_cast<short>(static_cast<unsigned short>(value));
}

int read_register(void *context, int address)
{
    const OpenedPort &port = port_of(context);
    return port.window.holds(address) ? port.inp(driver_argument(address)) & kByteMask : kNoHardware;
}

void write_register(void *context, int address, int value)
{
    const OpenedPort &port = port_of(context);
    if (port.window.holds(address)) port.out(driver_argument(address), driver_argument(value));
}

template <typename Function, std::size_t count>
Function find_export(void *library, const std::array<const char *, count> &names)
{
    for (const char *name : names) {
        if (void *found = library_symbol(library, name)) return reinterpret_cast<Function>(found);
    }
    return nullptr;
}

// Why one DLL did not serve: a reason that reads after the DLL's name, and
// how far it got, which decides the sentence when it was the only one tried.
enum class Stage { NotLoaded, NotADriver, DriverStopped };

struct Refusal {
    int code = LPTBUS_OK;
    Stage stage = Stage::NotLoaded;
    char reason[kReasonCapacity] = "";
};

[[gnu::format(printf, 4, 5)]] bool refuse(Refusal &refusal, int code, Stage stage, const char *format, ...)
{
    refusal.code = code;
    refusal.stage = stage;
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(refusal.reason, sizeof refusal.reason, format, arguments);
    va_end(arguments);
    return false;
}

int report(PortError &error, const char *name, const Refusal &refusal)
{
    switch (refusal.stage) {
    case Stage::NotLoaded:
        return port_failure(error, refusal.code, "cannot load the port-driver DLL '%s': %s", name, refusal.reason);
    case Stage::NotADriver:
        return port_failure(error, refusal.code, "'%s' is not a port driver: it %s", name, refusal.reason);
    case Stage::DriverStopped:
        return port_failure(error, refusal.code, "'%s' is loaded, but %s", name, refusal.reason);
    }
    return refusal.code;
}

bool load_failure(Refusal &refusal, DWORD error)
{
    switch (error) {
    case ERROR_MOD_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return refuse(refusal, LPTBUS_ERROR_NO_DEVICE, Stage::NotLoaded, "not found, or a DLL it needs is missing");
    case ERROR_BAD_EXE_FORMAT:
        return refuse(refusal, LPTBUS_ERROR_SYSTEM, Stage::NotLoaded,
                      "it is built for another kind of program: a %d-bit program needs a %d-bit driver such as %s",
                      kProgramBits, kProgramBits, kStandardDriver);
    default: break;
    }
    char text[kReasonCapacity] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) {
        text[--length] = '\0';
    }
    if (length == 0) return refuse(refusal, LPTBUS_ERROR_SYSTEM, Stage::NotLoaded, "system error %lu", error);
    return refuse(refusal, LPTBUS_ERROR_SYSTEM, Stage::NotLoaded, "%s", text);
}

// Loads one DLL and takes its port functions. True with them in `port`, or
// false with the refusal and the DLL unloaded again.
bool load(OpenedPort &port, const char *name, Refusal &refusal)
{
    const LoadedLibrary loaded = load_library(name);
    if (loaded.handle == nullptr) return load_failure(refusal, loaded.error);
    const auto inp = find_export<Inp32>(loaded.handle, kInpNames);
    const auto out = find_export<Out32>(loaded.handle, kOutNames);
    if (inp == nullptr || out == nullptr) {
        unload_library(loaded.handle);
        return refuse(refusal, LPTBUS_ERROR_SYSTEM, Stage::NotADriver, "does not export %s as inpout32-style drivers do",
                      inp == nullptr ? "Inp32" : "Out32");
    }
    // inpout installs its kernel driver on the first run with administrator
    // rights; until then Inp32 reads 0 from every port.
    const auto driver_open = find_export<DriverOpen>(loaded.handle, kDriverOpenNames);
    if (driver_open != nullptr && !driver_open()) {
        unload_library(loaded.handle);
        return refuse(refusal, LPTBUS_ERROR_PERMISSION, Stage::DriverStopped,
                      "its kernel driver is not running: run the program once as administrator, so that the DLL "
                      "can install it");
    }
    port.library = loaded.handle;
    port.inp = inp;
    port.out = out;
    return true;
}

// The DLL named by the environment, then the standard driver. The first that
// serves stays loaded; else the message lists each one tried and why.
int search(OpenedPort &port, PortError &error)
{
    struct Candidate {
        const char *name;
        const char *source;
    };
    std::array<Candidate, 2> candidates{};
    std::size_t count = 0;
    // A value longer than a path can be names no DLL.
    const std::optional<std::string> named = environment_variable(kEnvironmentName);
    if (named && !named->empty() && named->size() < MAX_PATH) {
        candidates[count++] = {named->c_str(), " (LPTBUS_PORT_DRIVER)"};
    }
    candidates[count++] = {kStandardDriver, ""};

    char tried[kPortErrorCapacity] = "";
    int used = 0;
    int code = LPTBUS_ERROR_NO_DEVICE;
    for (const Candidate &candidate : std::span(candidates.data(), count)) {
        Refusal refusal;
        if (load(port, candidate.name, refusal)) return LPTBUS_OK;
        // A DLL that was there but did not serve says more than a missing one.
        if (code == LPTBUS_ERROR_NO_DEVICE) code = refusal.code;
        const int room = static_cast<int>(sizeof tried) - used;
        const int added = std::snprintf(tried + used, static_cast<std::size_t>(room), "%s'%s'%s: %s",
                                        used == 0 ? "" : "; ", candidate.name, candidate.source, refusal.reason);
        used = added < room ? used + added : static_cast<int>(sizeof tried) - 1;
    }
    return port_failure(error, code,
                        "no port-driver DLL could be used. Tried, in order: %s. Put an inpout-style port driver (%s) "
                        "beside the program or on the PATH, or name yours in %s",
                        tried, kStandardDriver, kEnvironmentName);
}

}  // namespace

int open(OpenedPort &port, PortError &error, int base, const char *name, lptbus_platform &services)
{
    port = OpenedPort{};
    if (name == nullptr) {
        if (const int result = search(port, error); result != LPTBUS_OK) return result;
    } else {
        Refusal refusal;
        if (!load(port, name, refusal)) return report(error, name, refusal);
    }
    port.window = PortWindow::of(base);
    services = {&port, read_register, write_register, builtin_sleep_ms, builtin_console_write};
    return LPTBUS_OK;
}

void close(OpenedPort &port)
{
    unload_library(port.library);
    port = OpenedPort{};
}

}  // namespace lptbus::platform::driver_dll

#endif
