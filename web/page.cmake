# Fills in the page template for a program. The program's side sets
#   PAGE_TITLE, PAGE_DESCRIPTION  plain text
#   PAGE_ABOUT_FILE               an HTML fragment shown beside the picture
#   PAGE_ICON_FILE                the page's icon (SVG or PNG)
#   PAGE_PREVIEW_AT, PAGE_PREVIEW_ALT  the second of the program whose picture is
#                                 the link preview, and its description
# and page_fill(MODULE FOLDER) writes index.html, the icon, the preview picture,
# page.js, inspector.js, events.js and page.css into FOLDER, beside MODULE.js and MODULE.wasm.

set(PAGE_TEMPLATE_DIR ${CMAKE_CURRENT_LIST_DIR}/page)

# Text as it may stand in HTML, also inside an attribute's quotes.
function(page_html_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The link preview: the native program's screenshot at PAGE_PREVIEW_AT, its
# 320x200 pixels made 1280x960 (4:3, as the screen shows them, each pixel a
# crisp block) when ffmpeg is there. Sets PAGE_PREVIEW_META for the template.
function(page_preview folder)
  set(meta "")
  if(SCROLLER_NATIVE_PROGRAM AND DEFINED PAGE_PREVIEW_AT)
    set(shot ${CMAKE_CURRENT_BINARY_DIR}/preview-320x200.png)
    set(preview ${folder}/preview.png)
    find_program(PAGE_FFMPEG ffmpeg)
    if(PAGE_FFMPEG)
      set(enlarge ${PAGE_FFMPEG} -loglevel error -y -i ${shot} -vf scale=1280:960:flags=neighbor ${preview})
      set(size 1280 960)
    else()
      set(enlarge ${CMAKE_COMMAND} -E copy ${shot} ${preview})
      set(size 320 200)
    endif()
    add_custom_command(OUTPUT ${preview}
      COMMAND ${SCROLLER_NATIVE_PROGRAM} --screenshot ${shot} --at ${PAGE_PREVIEW_AT} > /dev/null
      COMMAND ${enlarge}
      DEPENDS ${SCROLLER_NATIVE_PROGRAM}
      COMMENT "Taking the link preview's picture at ${PAGE_PREVIEW_AT} s"
      VERBATIM)
    add_custom_target(page_preview ALL DEPENDS ${preview})
    list(GET size 0 width)
    list(GET size 1 height)
    page_html_escape(alt "${PAGE_PREVIEW_ALT}")
    set(image "${SCROLLER_PAGE_URL}preview.png")
    string(CONCAT meta
      "<meta property=\"og:image\" content=\"${image}\">\n"
      "<meta property=\"og:image:width\" content=\"${width}\">\n"
      "<meta property=\"og:image:height\" content=\"${height}\">\n"
      "<meta property=\"og:image:alt\" content=\"${alt}\">\n"
      "<meta name=\"twitter:card\" content=\"summary_large_image\">\n"
      "<meta name=\"twitter:image\" content=\"${image}\">\n"
      "<meta name=\"twitter:image:alt\" content=\"${alt}\">")
  endif()
  if(SCROLLER_PAGE_URL)
    string(APPEND meta "\n<meta property=\"og:url\" content=\"${SCROLLER_PAGE_URL}\">")
  endif()
  set(PAGE_PREVIEW_META "${meta}" PARENT_SCOPE)
endfunction()

function(page_fill module folder)
  page_html_escape(PAGE_TITLE "${PAGE_TITLE}")
  page_html_escape(PAGE_DESCRIPTION "${PAGE_DESCRIPTION}")
  set(PAGE_MODULE ${module})
  file(READ ${PAGE_ABOUT_FILE} PAGE_ABOUT)
  get_filename_component(PAGE_ICON ${PAGE_ICON_FILE} NAME)
  configure_file(${PAGE_ICON_FILE} ${folder}/${PAGE_ICON} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PAGE_ABOUT_FILE})
  page_preview(${folder})
  configure_file(${PAGE_TEMPLATE_DIR}/index.html.in ${folder}/index.html @ONLY)
  foreach(name page.js inspector.js events.js page.css)
    configure_file(${PAGE_TEMPLATE_DIR}/${name} ${folder}/${name} COPYONLY)
  endforeach()
endfunction()
