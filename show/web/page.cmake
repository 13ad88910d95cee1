# The show's own words and pictures for its web page: the page template
# (web/page/index.html.in) is the same for any program and is filled in from
# these.
set(PAGE_TITLE "Scroller: a DOS VGA demo")
set(PAGE_DESCRIPTION "A DOS demo of the VGA era in your browser: a line of bouncing letters scrolls over a split-screen picture, with palette fades, played pixel for pixel on an emulated 386 PC.")
# What the show is, how to end it and what the machines mean, shown beside the
# picture (HTML).
set(PAGE_ABOUT_FILE ${CMAKE_CURRENT_LIST_DIR}/about.html)
set(PAGE_ICON_FILE ${CMAKE_CURRENT_LIST_DIR}/icon.svg)
# The link preview: the show at this virtual second (letters in a full arc over
# the backdrop), and what it shows for those who cannot see it.
set(PAGE_PREVIEW_AT 10)
set(PAGE_PREVIEW_ALT "Red letters in a wave over a black sky, above the orange RIDEDUR logo with a golden halo")
