// The runner as a function, so its command-line handling can be exercised
// without a process: it plays the program of program_info().
#pragma once

#include <string>
#include <vector>

namespace host {

// args excludes the program name; returns the exit status: 0 after the program,
// 1 on a run-time failure (no display, a failed write), 2 on a bad command line.
int runner_main(const std::vector<std::string>& args);

}  // namespace host
