#include "host/pacing.h"

namespace host {

FramePacer::Clock::time_point FramePacer::due(emu::Picoseconds virtual_time, Clock::time_point now) {
    if (!started_) {
        started_ = true;
        virtual_origin_ = virtual_time;
        wall_origin_ = now;
        return now;
    }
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

namespace {
int64_t rounded_centiseconds(emu::Picoseconds t) {
    if (t < 0) return -rounded_centiseconds(-t);
    return (t + kPicosecondsPerCentisecond / 2) / kPicosecondsPerCentisecond;
}
}  // namespace

int gif_delay_centiseconds(emu::Picoseconds from, emu::Picoseconds to) {
    return static_cast<int>(rounded_centiseconds(to) - rounded_centiseconds(from));
}

}  // namespace host
