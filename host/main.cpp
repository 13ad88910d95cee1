// A program on the emulated VGA PC, in a window, headless, or recorded to
// files: mx_add_program builds this runner's main into each program, beside the
// program's own sources and the description of it that it writes
// (program_info.cpp.in).
#include <string>
#include <vector>

#include "host/program.h"

int main(int argc, char** argv) { return host::runner_main(std::vector<std::string>(argv + 1, argv + argc)); }
