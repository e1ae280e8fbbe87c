# Every warning on, for every target of the project, on GCC and Clang.
# Whether a warning stops the build is CMAKE_COMPILE_WARNING_AS_ERROR: the
# development and CI presets set it; a packager's plain build leaves it off.
add_library(lptbus_warnings INTERFACE)
target_compile_options(lptbus_warnings INTERFACE
  $<$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion>)
