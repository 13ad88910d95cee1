# `cmake --install BUILD --prefix P` makes the package mx in P, for
# find_package(mx) with -DCMAKE_PREFIX_PATH=P:
#   include/     display/mx.h, platform/platform.h and what they include
#   lib/         the Linux libraries; lib/mx/dos and lib/mx/web those of the
#                DOS and web builds
#   lib/cmake/mx the package configuration, mx_add_program, the targets of each build
#   share/mx/    the runner's main and program description, the DOS toolchain and linker script, the
#                web runner's entry and page template
# The Linux build's install also builds and installs its DOS and web builds
# (when their tools are there), so that one install gives all three.
get_property(mx_targets GLOBAL PROPERTY MX_EXPORTED_TARGETS)
if(MX_PLATFORM STREQUAL "host")
  set(mx_libdir ${CMAKE_INSTALL_LIBDIR})
else()
  set(mx_libdir ${CMAKE_INSTALL_LIBDIR}/mx/${MX_PLATFORM})
endif()
install(TARGETS ${mx_targets} EXPORT mx-${MX_PLATFORM} ARCHIVE DESTINATION ${mx_libdir})
install(EXPORT mx-${MX_PLATFORM} NAMESPACE mx:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/mx
        FILE mx-${MX_PLATFORM}-targets.cmake)
if(NOT MX_PLATFORM STREQUAL "host")
  return()
endif()

# Headers: programs include "display/mx.h" and "platform/platform.h"; the
# runners' entries include the rest.
foreach(dir display platform emu host)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${dir}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/host/main.cpp ${PROJECT_SOURCE_DIR}/host/program_info.cpp.in
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mx/runner)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mx-dos-toolchain.cmake DESTINATION ${CMAKE_INSTALL_DATADIR}/mx)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/platform/dos/run-dosbox.sh ${PROJECT_SOURCE_DIR}/platform/dos/dosbox-conf.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mx/dos)
include(CMakePackageConfigHelpers)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/mxConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/mxConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/mx
                              PATH_VARS CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/mxConfigVersion.cmake COMPATIBILITY SameMajorVersion
                                 ARCH_INDEPENDENT)  # one package for Linux, 16-bit DOS and WebAssembly
install(FILES ${PROJECT_BINARY_DIR}/mxConfig.cmake ${PROJECT_BINARY_DIR}/mxConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/MxProgram.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/mx)

foreach(kind dos web)
  if(TARGET mx_${kind}_build)
    string(TOUPPER ${kind} KIND)
    install(CODE "
      message(STATUS \"Building and installing the ${kind} build (${MX_${KIND}_BINARY_DIR})\")
      execute_process(COMMAND \${CMAKE_COMMAND} --build \"${PROJECT_BINARY_DIR}\" --target mx_${kind}_build
                      COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND \${CMAKE_COMMAND} --install \"${MX_${KIND}_BINARY_DIR}\" --prefix \"\${CMAKE_INSTALL_PREFIX}\"
                      COMMAND_ERROR_IS_FATAL ANY)")
  endif()
endforeach()
