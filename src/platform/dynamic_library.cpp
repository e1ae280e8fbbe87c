#include "platform/dynamic_library.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace lptbus::platform {

#if defined(_WIN32)

LoadedLibrary load_library(const char *path)
{
    if (HMODULE library = LoadLibraryA(path)) return {reinterpret_cast<void *>(library), 0, {}};
    const DWORD error = GetLastError();
    return {nullptr, error, "Windows error " + std::to_string(error)};
}

void *library_symbol(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void unload_library(void *library)
{
    if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

#else

LoadedLibrary load_library(const char *path)
{
    if (void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return {library, 0, {}};
    const char *reason = dlerror();
    return {nullptr, 0, reason != nullptr ? reason : "?"};
}

void *library_symbol(void *library, const char *name)
{
    return dlsym(library, name);
}

void unload_library(void *library)
{
    if (library != nullptr) dlclose(library);
}

#endif

}  // namespace lptbus::platform
