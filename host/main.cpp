// scroller: the bouncing-letter show on an emulated VGA PC, in a window,
// headless, or recorded to files.
#include <string>
#include <vector>

#include "host/program.h"

int main(int argc, char** argv) { return host::scroller_main(std::vector<std::string>(argv + 1, argv + argc)); }
