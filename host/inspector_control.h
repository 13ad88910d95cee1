// The inspector's run control: pause the program at the end of a refresh,
// resume it, step it one refresh or one scan line at a time. It is the
// machine's line hook (emu/line_hook.h) while the inspector is open: the
// program runs on the machine's thread, so pausing is blocking inside the
// hook, where the control hands the time to a waiter (the window shows the
// inspector and handles its events there) until a key lets the program go
// on, or the machine is asked to stop (the window closed).
//
// It also keeps the event log in step with the beam (emu/event_log.h), so a
// refresh that made no writes still becomes the last one. What it does not
// do: draw anything, or know of keys (host/window.cpp maps them).
#pragma once

#include <functional>

#include "emu/event_log.h"
#include "emu/line_hook.h"
#include "emu/machine.h"

namespace host {

class InspectorControl : public emu::LineHook {
public:
    enum class Mode { kRunning, kPausing, kPaused, kStepLine };
    // Called again and again while paused, with the line the beam finished;
    // it returns after handling what happened (a key may resume).
    using Waiter = std::function<void(const emu::LineEnd&)>;

    InspectorControl(const emu::Machine& machine, emu::EventLog& log, Waiter waiter)
        : machine_(machine), log_(log), waiter_(std::move(waiter)) {}

    // Pauses at the end of the refresh under way (at once when paused).
    void pause() {
        if (mode_ != Mode::kPaused) mode_ = Mode::kPausing;
    }
    void resume() { mode_ = Mode::kRunning; }
    void toggle_pause() { mode_ == Mode::kRunning ? pause() : resume(); }
    // Runs to the end of the refresh under way and pauses there.
    void step_refresh() { mode_ = Mode::kPausing; }
    // Runs to the end of the scan line under way and pauses there.
    void step_line() { mode_ = Mode::kStepLine; }

    Mode mode() const { return mode_; }
    bool paused() const { return mode_ == Mode::kPaused; }
    // The last line the beam finished, as the hook heard it.
    const emu::LineEnd& beam() const { return beam_; }
    // Where the beam is while paused: at the last dot of that line.
    emu::BeamPlace beam_place() const;

    void on_line_end(const emu::LineEnd& end) override;

private:
    const emu::Machine& machine_;
    emu::EventLog& log_;
    Waiter waiter_;
    Mode mode_ = Mode::kRunning;
    emu::LineEnd beam_{0, -1, 0};
};

}  // namespace host
