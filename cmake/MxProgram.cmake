# mx_add_program(NAME [SOURCES file...] [LIBRARIES target...] [TITLE "text"]
#                [SUMMARY "text"] [HEADLESS_KEY_AT seconds])
#
# A program on mx: SOURCES define its program_main (platform/platform.h) and
# use display/mx.h. One call gives each kind of build its target:
#   NAME      the Linux program: the runner (window, --headless, --record,
#             --screenshot, --machine, --key-at, --length, --stats, --help)
#             around the program on the emulated PC
#             (in a Debug build with the checked layer, mx::mx_checked)
#   NAME_dos  NAME.COM (upper case; NAME at most 8 letters, digits, _ or -),
#             a real DOS program built with clang -m16 and lld
#   NAME_dosbox  plays NAME.COM in DOSBox (DOSBOX_CYCLES="fixed 3000" for
#             another speed; the default, fixed 8000, is the runner's default machine)
#   NAME_web  the folder NAME_web/: index.html, its script and style, the
#             module (NAME.js, NAME.wasm)
# NAME is also the command's name and the first word of the runner's messages;
# TITLE titles the window and the page (default: NAME); PAGE_TITLE, PAGE_DESCRIPTION, PAGE_ABOUT_FILE and
# PAGE_ICON_FILE set in the calling directory give the page other words
# (web/page.cmake). SUMMARY: what --help says the program is, after "Plays "
# (default: TITLE). HEADLESS_KEY_AT: a headless run presses the space bar at
# this many seconds unless --key-at says otherwise (default: no key; a run then
# ends with the program or at --length).
# LIBRARIES: the program's own libraries, built for each kind of build.
#
# The DOS and web targets configure the same project again in a build folder of
# their own (MX_DOS_BINARY_DIR, MX_WEB_BINARY_DIR), with MX_PLATFORM "dos" or
# "web": code that only the Linux build can build belongs under
# `if(MX_PLATFORM STREQUAL "host")`.
include_guard(GLOBAL)
include(ExternalProject)

set(MX_PROGRAM_DIR ${CMAKE_CURRENT_LIST_DIR})

# Where the DOS and web builds come from, and whether they are in `all`.
function(mx__tools_found kind out)
  if(kind STREQUAL "dos")
    find_program(MX_CLANGXX clang++)
    find_program(MX_LD_LLD ld.lld)
    set(found OFF)
    if(MX_CLANGXX AND MX_LD_LLD)
      set(found ON)
    endif()
  else()
    find_program(MX_EMCMAKE emcmake)
    set(found OFF)
    if(MX_EMCMAKE)
      set(found ON)
    endif()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The build of the whole project for DOS or the web, made once.
function(mx__sub_build kind)
  if(TARGET mx_${kind}_build)
    return()
  endif()
  if(kind STREQUAL "dos")
    set(MX_DOS_BINARY_DIR ${CMAKE_BINARY_DIR}/mx-dos CACHE PATH "The DOS build of the project (mx_add_program's NAME_dos)")
    set(binary ${MX_DOS_BINARY_DIR})
    set(configure ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${binary}
                  --toolchain ${MX_DOS_TOOLCHAIN} ${MX_SUB_BUILD_ARGS})
    set(env "")
  else()
    set(MX_WEB_BINARY_DIR ${CMAKE_BINARY_DIR}/mx-web CACHE PATH "The web build of the project (mx_add_program's NAME_web)")
    set(binary ${MX_WEB_BINARY_DIR})
    # Emscripten's tools look for their Node modules in Debian's folder.
    set(env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
    set(configure ${env} ${MX_EMCMAKE} ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${binary}
                  -DCMAKE_BUILD_TYPE=Release ${MX_SUB_BUILD_ARGS} ${MX_WEB_SUB_BUILD_ARGS})
  endif()
  if(CMAKE_GENERATOR MATCHES "Make")
    set(build ${env} $(MAKE) -C ${binary})  # shares the parent's job slots
  else()
    set(build ${env} ${CMAKE_COMMAND} --build ${binary})
  endif()
  ExternalProject_Add(mx_${kind}_build
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${binary}
    CONFIGURE_COMMAND ${configure}
    BUILD_COMMAND ${build}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    EXCLUDE_FROM_ALL ON
    USES_TERMINAL_BUILD ON)
  if(MX_${kind}_BUILD_DEPENDS)
    add_dependencies(mx_${kind}_build ${MX_${kind}_BUILD_DEPENDS})
  endif()
endfunction()

function(mx__dos_name name out)
  if(NOT name MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "mx_add_program(${name}): a DOS file name has only letters, digits, _ and -")
  endif()
  string(LENGTH "${name}" length)
  if(length GREATER 8)
    message(FATAL_ERROR "mx_add_program(${name}): the DOS program ${name}.COM needs a name of at most 8 characters")
  endif()
  string(TOUPPER "${name}" upper)
  set(${out} ${upper} PARENT_SCOPE)
endfunction()

# Text as it may stand in a C++ string literal.
function(mx__c_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(mx__add_host name)
  # The runner's main, and what the runner knows of the program: its name,
  # title, summary, entry and headless key.
  set(info ${CMAKE_CURRENT_BINARY_DIR}/${name}_program_info.cpp)
  set(MX_NAME ${name})
  mx__c_string(MX_TITLE "${ARG_TITLE}")
  mx__c_string(MX_SUMMARY "${ARG_SUMMARY}")
  set(MX_HEADLESS_KEY_AT "${ARG_HEADLESS_KEY_AT}")
  if(MX_HEADLESS_KEY_AT STREQUAL "")
    set(MX_HEADLESS_KEY_AT -1)
  endif()
  configure_file(${MX_PROGRAM_INFO_TEMPLATE} ${info} @ONLY)
  add_executable(${name} ${ARG_SOURCES} ${MX_RUNNER_MAIN_SOURCE} ${info})
  set_target_properties(${name} PROPERTIES MX_PROGRAM_INFO_SOURCE ${info})
  # A Debug build is a checked build (display/mx.h): the layer stops at a call
  # outside what it is for, naming it.
  target_link_libraries(${name} PRIVATE mx::runner ${ARG_LIBRARIES} $<IF:$<CONFIG:Debug>,mx::mx_checked,mx::mx>)
  target_compile_features(${name} PRIVATE cxx_std_20)

  # The DOS and web targets, from the builds of their own.
  mx__dos_name(${name} dos_name)
  foreach(kind dos web)
    mx__tools_found(${kind} found)
    if(NOT found)
      continue()
    endif()
    mx__sub_build(${kind})
    if(kind STREQUAL "dos")
      set(copy ${CMAKE_COMMAND} -E copy_if_different ${MX_DOS_BINARY_DIR}/${dos_name}.COM
               ${CMAKE_CURRENT_BINARY_DIR}/${dos_name}.COM)
    else()
      mx__web_folder(${name} folder)
      set(copy ${CMAKE_COMMAND} -E copy_directory ${MX_WEB_BINARY_DIR}/${folder}
               ${CMAKE_CURRENT_BINARY_DIR}/${name}_web)
    endif()
    set(all "")
    if(MX_PROGRAMS_IN_ALL)
      set(all ALL)
    endif()
    add_custom_target(${name}_${kind} ${all} COMMAND ${copy} DEPENDS mx_${kind}_build VERBATIM)
    if(kind STREQUAL "dos")
      # Plays NAME.COM in DOSBox, at DOSBOX_CYCLES from the environment
      # (default "fixed 8000", the runner's default machine).
      add_custom_target(${name}_dosbox
        COMMAND ${MX_DOS_SCRIPTS_DIR}/run-dosbox.sh ${CMAKE_CURRENT_BINARY_DIR}/${dos_name}.COM
        DEPENDS ${name}_dos USES_TERMINAL VERBATIM)
    endif()
  endforeach()
endfunction()

function(mx__add_dos name)
  mx__dos_name(${name} dos_name)
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    # A program all in its libraries still needs a source of its own.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_dos.cpp)
    file(CONFIGURE OUTPUT ${sources} CONTENT "// ${name} for DOS: its libraries and the DOS start-up.\n")
  endif()
  add_executable(${name}_dos ${sources})
  target_link_libraries(${name}_dos PRIVATE ${ARG_LIBRARIES} mx::mx)
  target_compile_features(${name}_dos PRIVATE cxx_std_20)
  set_target_properties(${name}_dos PROPERTIES OUTPUT_NAME ${dos_name} SUFFIX .COM
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${name}_dos PRIVATE -Map=${CMAKE_CURRENT_BINARY_DIR}/${dos_name}.map)
endfunction()

# The folder of a program's page in the web build (MX_WEB_FOLDER_<NAME> may
# name another one).
function(mx__web_folder name out)
  set(folder ${name}_web)
  if(DEFINED MX_WEB_FOLDER_${name})
    set(folder ${MX_WEB_FOLDER_${name}})
  endif()
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

function(mx__add_web name)
  mx__web_folder(${name} folder)
  set(folder ${CMAKE_BINARY_DIR}/${folder})
  add_executable(${name}_web ${ARG_SOURCES} ${MX_WEB_MAIN_SOURCE})
  target_link_libraries(${name}_web PRIVATE ${ARG_LIBRARIES} mx::mx mx::host_core)
  target_compile_features(${name}_web PRIVATE cxx_std_20)
  set_target_properties(${name}_web PROPERTIES OUTPUT_NAME ${name} SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${folder})
  mx_web_module(${name}_web)
  mx_web_page(${name} "${ARG_TITLE}" ${folder})
endfunction()

function(mx_add_program name)
  cmake_parse_arguments(ARG "" "TITLE;SUMMARY;HEADLESS_KEY_AT" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_SOURCES AND NOT ARG_LIBRARIES)
    message(FATAL_ERROR "mx_add_program(${name}): no SOURCES")
  endif()
  if(NOT ARG_TITLE)
    set(ARG_TITLE ${name})
  endif()
  if(NOT ARG_SUMMARY)
    set(ARG_SUMMARY "${ARG_TITLE}")
  endif()
  if(MX_PLATFORM STREQUAL "dos")
    mx__add_dos(${name})
  elseif(MX_PLATFORM STREQUAL "web")
    mx__add_web(${name})
  else()
    mx__add_host(${name})
  endif()
endfunction()
