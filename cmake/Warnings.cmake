# Warnings are errors on GCC and Clang, for every target of the project.
add_library(lptbus_warnings INTERFACE)
target_compile_options(lptbus_warnings INTERFACE
  $<$<OR:$<CXX_COMPILER_ID:GNU>,$<CXX_COMPILER_ID:Clang>>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror>)
