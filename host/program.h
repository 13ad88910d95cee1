// The scroller program as a function, so its command-line handling can be
// exercised without a process.
#pragma once

#include <string>
#include <vector>

namespace host {

// args excludes the program name; returns the exit status: 0 after the show,
// 1 on a run-time failure (no display, a failed write), 2 on a bad command line.
int scroller_main(const std::vector<std::string>& args);

}  // namespace host
