// Time arithmetic of the host: the wall-clock pacing of the window and the
// frame delays of a GIF.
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

constexpr emu::Picoseconds kPicosecondsPerCentisecond = emu::kPicosecondsPerSecond / 100;

// A GIF stores each picture's delay in hundredths of a second. The delay of a
// picture shown from `from` to `to` (virtual times from the recording's start)
// is the difference of the two times rounded to hundredths, so the rounding
// errors do not add up: at 70.086 Hz single refreshes get 1 or 2 in turn,
// keeping the average at 1.4268.
int gif_delay_centiseconds(emu::Picoseconds from, emu::Picoseconds to);

}  // namespace host
