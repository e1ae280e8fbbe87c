# Cross-building for Windows with Debian's MinGW-w64 compilers. The target's
# toolchain file sets MINGW_TRIPLE and includes this one. The -posix
# compilers give std::thread; the runtime is linked statically, so that the
# DLL and the programs need nothing but the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump for the target's binaries")

set(static_runtime "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${static_runtime})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${static_runtime})
set(CMAKE_MODULE_LINKER_FLAGS_INIT ${static_runtime})

# Libraries, headers and packages of the target only.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
