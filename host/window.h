// The show in an SDL window, at the adapter's own refresh rate.
#pragma once

#include "host/options.h"

namespace host {

// True when DISPLAY or WAYLAND_DISPLAY is set.
bool display_named();

// Plays the show in a window; returns the exit status. When no window can be
// opened, says so on stderr and returns 1.
int run_window(const Options& options);

}  // namespace host
