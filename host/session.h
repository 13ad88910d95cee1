// One run of a program on an emulated PC, as every viewer plays it: the
// window, headless runs and recordings, the web page, the benchmarks and the
// pace tool. The machine and its run time, the key pressed at a set time, the
// time limit, the refreshes counted, and the PC running on after the program
// has ended (the text screen it left).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

#include "emu/machine.h"
#include "platform/emu/runtime.h"

namespace host {

// The key pressed for the user: the space bar (scan code 39h, ASCII 20h).
constexpr uint16_t kSpaceKey = 0x3920;

emu::Picoseconds seconds_to_virtual(double seconds);
double virtual_to_seconds(emu::Picoseconds time);

struct SessionSettings {
    int (*entry)() = nullptr;                 // the program
    const emu::Profile* profile = nullptr;    // null: the default machine
    std::optional<emu::Picoseconds> key_at;   // the space bar pressed then
    std::optional<emu::Picoseconds> stop_at;  // the machine stopped then
    bool capture_output = false;              // the program's output kept in the run time
};

class Session {
public:
    explicit Session(const SessionSettings& settings);

    emu::Machine& machine() { return machine_; }
    EmuRuntime& runtime() { return runtime_; }

    // Plays the program with `sink` receiving the refreshes (null: none made).
    ProgramResult run(emu::FrameSink* sink);

    // After the program has ended the PC goes on showing the screen it left:
    // runs the machine on (never past the stop time, nor after a stop
    // request) up to `until`, refreshes reaching `sink` from `pictures_from`
    // on, and ends early when `done` says so. Returns false when nothing was
    // left to run.
    bool run_on(emu::FrameSink* sink, emu::Picoseconds pictures_from, emu::Picoseconds until,
                const std::function<bool()>& done);

    // The refreshes that reached a sink, virtual and wall seconds: one line on `out`.
    void print_stats(std::FILE* out, const char* program_name);

    // The exit status of the program once it has run.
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

    int (*entry_)();
    std::chrono::steady_clock::time_point started_{};
    emu::Picoseconds stop_time_ = INT64_MAX;
    emu::Machine machine_;
    EmuRuntime runtime_;
    CountingSink counter_;
    bool counted_ = false;
    std::chrono::steady_clock::duration wall_{};
};

}  // namespace host
