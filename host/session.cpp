#include "host/session.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace host {

// Times past the clock's range (the options refuse them) stay at its end
// rather than wrap.
emu::Picoseconds seconds_to_virtual(double seconds) {
    double picoseconds = seconds * static_cast<double>(emu::kPicosecondsPerSecond);
    constexpr auto kLast = std::numeric_limits<emu::Picoseconds>::max();
    // The largest double below 2^63 converts exactly; 2^63 itself would not fit.
    if (!(picoseconds < static_cast<double>(kLast))) return kLast;
    if (picoseconds <= 0.0) return 0;
    return static_cast<emu::Picoseconds>(std::llround(picoseconds));
}

double virtual_to_seconds(emu::Picoseconds time) {
    return static_cast<double>(time) / static_cast<double>(emu::kPicosecondsPerSecond);
}

Session::Session(const SessionSettings& settings)
    : entry_(settings.entry), machine_(settings.profile ? *settings.profile : emu::default_profile()) {
    if (settings.key_at) machine_.press_key_at(*settings.key_at, kSpaceKey);
    if (settings.stop_at) {
        stop_time_ = *settings.stop_at;
        machine_.stop_at(stop_time_);
    }
    runtime_.capture_output(settings.capture_output);
}

ProgramResult Session::run(emu::FrameSink* sink) {
    // Without a sink the machine makes no pictures (and runs faster).
    counted_ = sink != nullptr;
    counter_.next = sink;
    machine_.set_frame_sink(sink ? &counter_ : nullptr);
    started_ = std::chrono::steady_clock::now();
    ProgramResult result = run_program(machine_, runtime_, entry_);
    runtime_.flush();
    wall_ = std::chrono::steady_clock::now() - started_;
    machine_.set_frame_sink(nullptr);
    return result;
}

bool Session::run_on(emu::FrameSink* sink, emu::Picoseconds pictures_from, emu::Picoseconds until,
                     const std::function<bool()>& done) {
    // Steps short enough that `done` is asked, and a stop request heard,
    // every refresh or so.
    constexpr emu::Picoseconds kStep = emu::kPicosecondsPerSecond / 100;
    until = std::min(until, stop_time_);
    if (machine_.stop_requested() || machine_.now() >= until) return false;
    // Also in steps while no pictures are made, so that a stop request (a
    // signal) is heard at once however long the wait.
    const emu::Picoseconds unseen_until = std::min(pictures_from, until);
    while (machine_.now() < unseen_until && !machine_.stop_requested()) {
        machine_.advance(std::min(kStep, unseen_until - machine_.now()));
    }
    counted_ = counted_ || sink != nullptr;
    counter_.next = sink;
    machine_.set_frame_sink(sink ? &counter_ : nullptr);
    while (machine_.now() < until && !machine_.stop_requested() && !done()) {
        machine_.advance(std::min(kStep, until - machine_.now()));
    }
    machine_.set_frame_sink(nullptr);
    wall_ = std::chrono::steady_clock::now() - started_;
    return true;
}

void Session::print_stats(std::FILE* out, const char* program_name) {
    double wall = std::chrono::duration<double>(wall_).count();
    double virtual_seconds = virtual_to_seconds(machine_.now());
    // Without a window, a recording or a screenshot the machine makes no
    // pictures: its refreshes are only counted, and its speed is not that of
    // a run that scans every refresh out.
    std::string refreshes =
        counted_ ? std::to_string(counter_.count) + " refreshes scanned out"
                 : std::to_string(machine_.frames_completed()) + " refreshes counted, no pictures made";
    std::fprintf(out, "%s: %s, %.3f s virtual, %.3f s wall, %.2fx real time\n", program_name, refreshes.c_str(),
                 virtual_seconds, wall, wall > 0.0 ? virtual_seconds / wall : 0.0);
}

}  // namespace host
