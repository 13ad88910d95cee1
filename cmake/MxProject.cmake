# The project's own settings, given to each of its targets rather than to the
# whole build: a project that adds this one with add_subdirectory keeps its own.

# Warnings as errors on the project's own code.
function(mx_project_target target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "UTILITY")
    return()
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# mx_project_library(NAME [EXPORT] SOURCES ... [LINK ...] [INCLUDE ...])
# A static library of the project: its sources include each other from the top
# of the tree ("display/mx.h", "emu/machine.h"), and so does code built on it,
# from the tree or from an installed package's include folder. EXPORT: part of
# the package, as mx::NAME (installed as libmx_NAME.a, or libmx.a for mx).
function(mx_project_library name)
  cmake_parse_arguments(ARG "EXPORT" "" "SOURCES;LINK;INCLUDE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  foreach(dir ${ARG_INCLUDE})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${dir}>
                                              $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/${relative}>)
  endforeach()
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
  target_compile_features(${name} PUBLIC cxx_std_20)
  mx_project_target(${name})
  if(ARG_EXPORT)
    add_library(mx::${name} ALIAS ${name})
    if(NOT name STREQUAL "mx")
      set_target_properties(${name} PROPERTIES OUTPUT_NAME mx_${name})
    endif()
    set_property(GLOBAL APPEND PROPERTY MX_EXPORTED_TARGETS ${name})
  endif()
endfunction()
