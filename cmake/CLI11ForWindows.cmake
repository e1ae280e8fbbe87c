# CLI11 is header-only, and Debian installs it under /usr/include beside the
# build machine's C library headers, which a cross compiler must not see:
# a Windows build sees CLI11's folder alone, linked into the build tree.
find_path(cli11_include_dir CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(cli11_view ${CMAKE_BINARY_DIR}/cli11/include)
file(MAKE_DIRECTORY ${cli11_view})
file(CREATE_LINK ${cli11_include_dir}/CLI ${cli11_view}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${cli11_view})
