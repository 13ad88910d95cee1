// The show without a window: as fast as the host allows, optionally recording
// every refresh or saving the one on screen at a given time.
#pragma once

#include "host/options.h"

namespace host {

// How long a recording goes on after the program has ended: the text screen
// with the banner, as a DOS viewer is left with it.
constexpr double kRecordAfterShowSeconds = 3.0;

// Plays the show without a window; returns the exit status.
int run_headless(const Options& options);

}  // namespace host
