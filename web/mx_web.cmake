# The web side of mx_add_program, in the project and in the installed package:
# MX_WEB_DIR holds main.cpp (the runner's entry), asyncify-remove.json,
# page.cmake with the page template in page/, and the page's default words and
# icon for a program that brings none.
include(${MX_WEB_DIR}/page.cmake)

# The module NAME.js and NAME.wasm of a program's web target.
function(mx_web_module target)
  set_source_files_properties(${MX_WEB_DIR}/main.cpp TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -fexceptions)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${MX_WEB_DIR}/asyncify-remove.json)
  # The inspector's snapshot of the adapter, read by the page when it is open.
  target_sources(${target} PRIVATE ${MX_WEB_DIR}/inspector_json.cpp)
  # Asyncify lets the program wait for its refresh's time inside the frame
  # sink and return to the browser meanwhile. Each function that might be on
  # the stack then is rewritten to save and restore itself, which costs time in
  # the hot paths; asyncify-remove.json names functions that it takes for such
  # because they call through pointers (operator new, the standard library,
  # timing tables, the port write log, the page's conversions) but that are
  # never on the stack while the program waits. (The session's run and
  # run_on, and its counting sink, are on it: they are not named.) A function
  # named there by mistake stops the pacing: the page's tests in Chromium would
  # see it.
  # No file system: the program has none.
  target_link_options(${target} PRIVATE
      -fexceptions
      -sASYNCIFY
      -sASYNCIFY_REMOVE=@${MX_WEB_DIR}/asyncify-remove.json
      -sASYNCIFY_STACK_SIZE=65536
      -sALLOW_MEMORY_GROWTH
      -sMODULARIZE
      -sEXPORT_NAME=createProgram
      -sFILESYSTEM=0
      -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,HEAPU8
      -sINCOMING_MODULE_JS_API=onPicture,onRefreshShown,onConsole,wantsPicture,takePicture,print,printErr,locateFile,onAbort,isPaused,onLineEnd,lineHeld)
endfunction()

# The page of program NAME in FOLDER, beside NAME.js: the template filled in
# with the PAGE_* words of the caller's directory (page.cmake), or the
# program's title and plain defaults where it sets none.
function(mx_web_page name title folder)
  if(NOT DEFINED PAGE_TITLE)
    set(PAGE_TITLE "${title}")
  endif()
  if(NOT DEFINED PAGE_DESCRIPTION)
    set(PAGE_DESCRIPTION "${title}: a DOS VGA program, played in the browser on an emulated PC.")
  endif()
  if(NOT DEFINED PAGE_ABOUT_FILE)
    set(PAGE_ABOUT_FILE ${MX_WEB_DIR}/program-about.html)
  endif()
  if(NOT DEFINED PAGE_ICON_FILE)
    set(PAGE_ICON_FILE ${MX_WEB_DIR}/program-icon.svg)
  endif()
  set(PAGE_TEMPLATE_DIR ${MX_WEB_DIR}/page)
  page_fill(${name} ${folder})
endfunction()
