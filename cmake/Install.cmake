# cmake --install: the headers (C, and C++ over it), the shared library with its SONAME, a CMake
# package (find_package(lptbus) -> lptbus::lptbus) and lptbus.pc.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS lptbus EXPORT lptbusTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/lptbus.h ${PROJECT_SOURCE_DIR}/include/lptbus.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(lptbus_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/lptbus)
install(EXPORT lptbusTargets NAMESPACE lptbus:: DESTINATION ${lptbus_cmake_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/lptbusConfig.cmake.in
  ${PROJECT_BINARY_DIR}/lptbusConfig.cmake INSTALL_DESTINATION ${lptbus_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/lptbusConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/lptbusConfig.cmake ${PROJECT_BINARY_DIR}/lptbusConfigVersion.cmake
  DESTINATION ${lptbus_cmake_dir})

# pkg-config files name the prefix the install goes to (a --prefix given to
# cmake --install included) in whole: pkg-config hands paths on as they
# stand, so a path climbing out of the pkgconfig folder would reach every
# compiler command line as it is. They are written at install time, when
# that prefix is known.
function(lptbus_install_pc name)
  set(LPTBUS_PC_PREFIX "@LPTBUS_PC_PREFIX@")  # filled in at install time
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${name}.pc.in ${PROJECT_BINARY_DIR}/${name}.pc.template @ONLY)
  install(CODE "
    set(LPTBUS_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
    configure_file(\"${PROJECT_BINARY_DIR}/${name}.pc.template\" \"${PROJECT_BINARY_DIR}/${name}.pc\" @ONLY)")
  install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()
lptbus_install_pc(lptbus)

# The virtual bench's C interface (include/lptbus_bench.h): liblptbus_bench
# beside liblptbus (where liblptbus looks for it), lptbus::bench in the same
# CMake package, and lptbus-bench.pc.
if(TARGET lptbus_bench)
  set_target_properties(lptbus_bench PROPERTIES EXPORT_NAME bench)
  install(TARGETS lptbus_bench EXPORT lptbusTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/include/lptbus_bench.h ${PROJECT_SOURCE_DIR}/include/lptbus_bench.hpp
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  lptbus_install_pc(lptbus-bench)
endif()
