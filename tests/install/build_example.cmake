set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Only the usual folders at the top of the prefix: nothing of the Python
# package (nor a copy of the library) where no interpreter looks.
file(GLOB top_level RELATIVE ${prefix} ${prefix}/*)
list(REMOVE_ITEM top_level bin include lib lib64 share)
if(top_level)
  message(FATAL_ERROR "installed at the top of the prefix: ${top_level}")
endif()

if(PYTHON)
  set(package ${prefix}/${PYTHON_INSTALL_DIR}/lptbus)
  file(GLOB native ${package}/_native*)
  file(GLOB library_copies ${package}/*lptbus.so* ${package}/*.dll)
  if(NOT EXISTS ${package}/__init__.py OR NOT native)
    message(FATAL_ERROR "the Python package is not in ${prefix}/${PYTHON_INSTALL_DIR}")
  endif()
  if(library_copies)
    message(FATAL_ERROR "a copy of the library inside the installed package: ${library_copies}")
  endif()
  # Imported from there, the module loads the installed library, not the
  # build tree's.
  set(ENV{PYTHONPATH} ${prefix}/${PYTHON_INSTALL_DIR})
  execute_process(
    COMMAND ${PYTHON} -c [[
import lptbus, lptbus._native
maps = open("/proc/self/maps").read().split()
print(lptbus.__file__)
print(next(word for word in maps if "liblptbus.so" in word))
]]
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE loaded ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the installed package does not import:\n${err}")
  endif()
  string(REPLACE "\n" ";" loaded "${loaded}")
  foreach(file IN LISTS loaded)
    string(FIND "${file}" "${prefix}/" at)
    if(file AND NOT at EQUAL 0)
      message(FATAL_ERROR "the installed package loaded ${file}, outside ${prefix}")
    endif()
  endforeach()
  unset(ENV{PYTHONPATH})
endif()

# The installed files a user relies on.
foreach(file include/lptbus.h include/lptbus.hpp lib/liblptbus.so lib/pkgconfig/lptbus.pc lib/cmake/lptbus/lptbusConfig.cmake)
  if(NOT EXISTS ${prefix}/${file})
    file(GLOB found ${prefix}/*/${file} ${prefix}/lib/*/pkgconfig/lptbus.pc)
    if(NOT found)
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endif()
endforeach()
file(GLOB sonames ${prefix}/lib*/liblptbus.so.1 ${prefix}/lib/*/liblptbus.so.1)
if(NOT sonames)
  message(FATAL_ERROR "no versioned liblptbus.so.1 installed")
endif()

# find_package(lptbus) -> lptbus::lptbus; with the library's sanitizers, if any.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/cmake-build
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS=${SANITIZER_FLAGS}" "-DCMAKE_CXX_FLAGS=${SANITIZER_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${SANITIZER_FLAGS}")
separate_arguments(sanitizer_flags UNIX_COMMAND "${SANITIZER_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)

# pkg-config, and the header compiled as strict C.
file(GLOB_RECURSE pc_file ${prefix}/lptbus.pc)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
execute_process(COMMAND pkg-config --cflags --libs lptbus OUTPUT_VARIABLE flags
                RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know lptbus")
endif()
# The prefix in whole, as the install gave it: no path that climbs out of
# the pkgconfig folder.
if(flags MATCHES "/\\.\\./" OR NOT flags MATCHES "-L${prefix}/lib")
  message(FATAL_ERROR "pkg-config's paths are not the install prefix's own: ${flags}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} -std=c11 -Wall -Wextra -Wpedantic -Werror ${sanitizer_flags}
    ${SOURCE_DIR}/examples/hello_lcd.c ${flags} -o ${WORK_DIR}/hello_lcd_pkgconfig)
# The bench's own pkg-config file, and the example's unit test on the
# installed bench library.
execute_process(COMMAND pkg-config --cflags --libs lptbus-bench OUTPUT_VARIABLE bench_flags
                RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know lptbus-bench")
endif()
separate_arguments(bench_flags UNIX_COMMAND "${bench_flags}")
run(${C_COMPILER} -std=c11 -Wall -Wextra -Wpedantic -Werror ${sanitizer_flags}
    ${SOURCE_DIR}/examples/test_hello_lcd.c ${bench_flags} -o ${WORK_DIR}/test_hello_lcd_pkgconfig)
get_filename_component(cmake_bin ${CMAKE_COMMAND} DIRECTORY)
run(${cmake_bin}/ctest --test-dir ${WORK_DIR}/cmake-build --output-on-failure)

foreach(example hello_lcd hello)
  file(GLOB_RECURSE built ${WORK_DIR}/cmake-build/${example} ${WORK_DIR}/cmake-build/${example}.exe)
  if(NOT built)
    message(FATAL_ERROR "the ${example} example was not built")
  endif()
endforeach()
message(STATUS "examples built through find_package and pkg-config")
