// The wall-clock pacing of the window and the web page.
#pragma once

#include <chrono>

#include "emu/frame.h"

namespace host {

// Maps the virtual time of each refresh to the wall-clock time at which it is
// due, so the window plays at the adapter's own rate. When the host falls
// behind (a slow host, a stopped process) by more than `max_lag`, the schedule
// starts afresh from the late refresh instead of racing to catch up.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration max_lag = std::chrono::milliseconds(250)) : max_lag_(max_lag) {}

    Clock::time_point due(emu::Picoseconds virtual_time, Clock::time_point now);
    // The next refresh is due at once and the schedule goes on from it: after
    // a pause (a hidden page), the show resumes where it was without racing.
    void resume() { started_ = false; }
    int restarts() const { return restarts_; }

private:
    Clock::duration max_lag_;
    bool started_ = false;
    emu::Picoseconds virtual_origin_ = 0;
    Clock::time_point wall_origin_{};
    int restarts_ = 0;
};

}  // namespace host
