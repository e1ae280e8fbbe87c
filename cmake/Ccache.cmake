# Compiles go through ccache where it is installed and the build asks for it
# (the development and CI presets do). Paths are hashed relative to the
# source tree, so a fresh clone in another folder reuses what an earlier
# build of the same sources compiled.
option(LPTBUS_CCACHE "Compile through ccache when it is installed" OFF)
if(LPTBUS_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(LPTBUS_CCACHE_PROGRAM ccache)
  if(LPTBUS_CCACHE_PROGRAM)
    set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=true
        ${LPTBUS_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()
