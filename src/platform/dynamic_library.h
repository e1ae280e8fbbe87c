// Loading a shared library at run time (dlopen, LoadLibrary): the bench
// library a process started on a bench runs on, and a Windows port driver.
#pragma once

#include <string>

namespace lptbus::platform {

struct LoadedLibrary {
    void *handle = nullptr;  // nothing when it could not be loaded
    unsigned long error = 0;  // Windows: GetLastError() of the failed load
    std::string reason;       // why it could not be loaded, as the system says it
};

// Loads the library at `path` (a file name the system searches for, or a
// path), with every symbol resolved now and none made global.
LoadedLibrary load_library(const char *path);

// The address of an exported symbol, or null.
void *library_symbol(void *library, const char *name);

void unload_library(void *library);

}  // namespace lptbus::platform
