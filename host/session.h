// One run of the show on an emulated PC, headless or in a window.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>

#include "emu/machine.h"
#include "host/options.h"
#include "platform/emu/runtime.h"

namespace host {

// The key a headless run presses: the space bar (scan code 39h, ASCII 20h).
constexpr uint16_t kSpaceKey = 0x3920;

// How long a recording goes on after the program has ended: the text screen
// with the banner, as a DOS viewer is left with it.
constexpr double kRecordAfterShowSeconds = 3.0;

emu::Picoseconds seconds_to_virtual(double seconds);
double virtual_to_seconds(emu::Picoseconds time);

// The machine and run time of one show, set up from the options: the profile,
// the key (--key-at, or for headless runs the default time) and the length.
class ShowSession {
public:
    ShowSession(const Options& options, bool press_default_key);

    emu::Machine& machine() { return machine_; }
    EmuRuntime& runtime() { return runtime_; }

    // Plays the show with `sink` receiving the refreshes (null: none made).
    ProgramResult run(emu::FrameSink* sink);

    // After the program has ended the PC goes on showing the screen it left:
    // runs the machine on (never past --length, nor after a stop request) up
    // to `until`, refreshes reaching `sink` from `pictures_from` on, and ends
    // early when `done` says so. Returns false when nothing was left to run.
    bool run_on(emu::FrameSink* sink, emu::Picoseconds pictures_from, emu::Picoseconds until,
                const std::function<bool()>& done);

    // --stats: one line on `out`.
    void print_stats(std::FILE* out);

    // The exit status of the program once the show has run.
    static int exit_status(const ProgramResult& result) { return result.aborted ? result.status : 0; }

private:
    // Counts the refreshes that reach the host's sink.
    class CountingSink : public emu::FrameSink {
    public:
        void on_frame(const emu::Frame& frame) override {
            ++count;
            if (next) next->on_frame(frame);
        }
        emu::FrameSink* next = nullptr;
        uint64_t count = 0;
    };

    std::chrono::steady_clock::time_point started_{};
    emu::Picoseconds stop_time_ = INT64_MAX;
    emu::Machine machine_;
    EmuRuntime runtime_;
    CountingSink counter_;
    bool counted_ = false;
    std::chrono::steady_clock::duration wall_{};
};

// Plays the show without a window; returns the exit status.
int run_headless(const Options& options);

// True when DISPLAY or WAYLAND_DISPLAY is set.
bool display_named();

// Plays the show in a window; returns the exit status. When no window can be
// opened, says so on stderr and returns 1.
int run_window(const Options& options);

}  // namespace host
