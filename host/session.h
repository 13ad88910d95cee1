// One run of the show on an emulated PC, headless or in a window.
#pragma once

#include <chrono>
#include <cstdio>

#include "emu/machine.h"
#include "host/options.h"
#include "platform/emu/runtime.h"

namespace host {

// The key a headless run presses: the space bar (scan code 39h, ASCII 20h).
constexpr uint16_t kSpaceKey = 0x3920;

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
