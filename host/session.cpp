#include "host/session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "show/show.h"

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

namespace {
const emu::Profile& profile_of(const Options& options) {
    if (options.machine.empty()) return emu::default_profile();
    const emu::Profile* profile = emu::find_profile(options.machine);
    return profile ? *profile : emu::default_profile();
}
}  // namespace

ShowSession::ShowSession(const Options& options, bool press_default_key) : machine_(profile_of(options)) {
    if (options.key_at) {
        machine_.press_key_at(seconds_to_virtual(*options.key_at), kSpaceKey);
    } else if (press_default_key) {
        machine_.press_key_at(seconds_to_virtual(default_key_time_seconds()), kSpaceKey);
    }
    if (options.length) {
        stop_time_ = seconds_to_virtual(*options.length);
        machine_.stop_at(stop_time_);
    }
}

ProgramResult ShowSession::run(emu::FrameSink* sink) {
    // Without a sink the machine makes no pictures (and runs faster).
    counted_ = sink != nullptr;
    counter_.next = sink;
    machine_.set_frame_sink(sink ? &counter_ : nullptr);
    started_ = std::chrono::steady_clock::now();
    ProgramResult result = run_program(machine_, runtime_, show_main);
    runtime_.flush();
    wall_ = std::chrono::steady_clock::now() - started_;
    machine_.set_frame_sink(nullptr);
    return result;
}

bool ShowSession::run_on(emu::FrameSink* sink, emu::Picoseconds pictures_from, emu::Picoseconds until,
                         const std::function<bool()>& done) {
    // Steps short enough that `done` is asked every refresh or so.
    constexpr emu::Picoseconds kStep = emu::kPicosecondsPerSecond / 100;
    until = std::min(until, stop_time_);
    if (machine_.stop_requested() || machine_.now() >= until) return false;
    if (machine_.now() < pictures_from) machine_.advance(std::min(pictures_from, until) - machine_.now());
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

void ShowSession::print_stats(std::FILE* out) {
    double wall = std::chrono::duration<double>(wall_).count();
    double virtual_seconds = virtual_to_seconds(machine_.now());
    // Without a window, a recording or a screenshot the machine makes no
    // pictures: its refreshes are only counted, and its speed is not that of
    // a run that scans every refresh out.
    std::string refreshes =
        counted_ ? std::to_string(counter_.count) + " refreshes scanned out"
                 : std::to_string(machine_.frames_completed()) + " refreshes counted, no pictures made";
    std::fprintf(out, "scroller: %s, %.3f s virtual, %.3f s wall, %.2fx real time\n", refreshes.c_str(),
                 virtual_seconds, wall, wall > 0.0 ? virtual_seconds / wall : 0.0);
}

bool display_named() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace host
