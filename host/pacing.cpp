/*
 * Sets each refresh's wall-clock deadline from an origin pair taken on the first call, or taken
 * afresh when the host lags past max_lag_.
 */
#include "host/pacing.h"

namespace host {

FramePacer::Clock::time_point FramePacer::due(emu::Picoseconds virtual_time, Clock::time_point now) {
    if (!started_) {
        started_ = true;
        virtual_origin_ = virtual_time;
        wall_origin_ = now;
        return now;
    }
    // Picoseconds divided by 1000 are nanoseconds, so 2,000,000 ps after the origin is 2,000 ns.
    auto since_origin = std::chrono::nanoseconds((virtual_time - virtual_origin_) / 1000);
    Clock::time_point deadline = wall_origin_ + std::chrono::duration_cast<Clock::duration>(since_origin);
    if (now - deadline > max_lag_) {
        ++restarts_;
        virtual_origin_ = virtual_time;
        wall_origin_ = now;
        return now;
    }
    return deadline;
}

}  // namespace host
