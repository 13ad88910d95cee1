// The beam scheduler: the line starts at which the machine stops as virtual
// time passes, and what happens there.
//
// Beam events are line starts: the start of vertical retrace (the frame
// count, the start address latch, the frame handed to the sink), the frame's
// end and, with a frame sink, line 0 (a frame begins), so time passes in a
// few steps. The plain scan-out makes every displayed line an event of its
// own, and with a line hook (emu/line_hook.h) every line start is one: the
// hook hears of each line the beam finishes. The line drawer
// (emu/line_drawer.h) does the drawing at each.
// Not emulated: events within a line (the horizontal blanking is only seen
// by input status 1, emu/status_poller.h).
#pragma once

#include <cstdint>

#include "emu/clock.h"
#include "emu/display_timing.h"
#include "emu/line_drawer.h"
#include "emu/line_hook.h"

namespace emu {

class BeamScheduler {
public:
    BeamScheduler(VirtualClock& clock, Beam& beam, LineDrawer& drawer) : clock_(clock), beam_(beam), drawer_(drawer) {}

    const Beam& beam() const { return beam_; }
    // The time of the next event, the clock's alarm: the clock must not pass
    // it without run_due().
    Picoseconds next_event() const { return clock_.alarm(); }
    uint64_t frames() const { return frames_; }
    // The frame whose line 0 is the beam's origin, counted from power-on.
    uint64_t frames_begun() const { return frames_begun_; }

    // Power-on: the beam at line 0 of the first frame at time 0.
    void start(const Timing& timing) {
        beam_.reset(0, timing);
        schedule(first_event_from(0));
    }
    // Handles every event due by `now`, in order.
    void run_due() {
        if (clock_.alarm_rung()) run(clock_.now());
    }
    // The drawing changed (a sink, the shortcuts): the next event is chosen
    // again from the line after the beam's.
    void reschedule(Picoseconds now) {
        const int line = static_cast<int>(beam_.position(now).line);
        schedule(first_event_from(line + 1));
    }
    // Every line end goes to `hook` (null: none) from the line after the beam's on.
    void set_line_hook(LineHook* hook, Picoseconds now) {
        hook_ = hook;
        reschedule(now);
    }
    // New timing from `now` on, the beam keeping its line and dot; returns
    // the line.
    int retime(Picoseconds now, const Timing& timing) {
        const int line = beam_.retime(now, timing);
        schedule(first_event_from(line + 1));
        return line;
    }

private:
    int first_event_from(int line) const;
    void schedule(int line) {
        next_line_ = line;
        clock_.set_alarm(beam_.line_start(line));
    }
    [[gnu::noinline]] void run(Picoseconds now);
    // The beam has reached the start of `line` (total_lines: the frame's end).
    void line_reached(int line, Picoseconds time) {
        if (hook_ && line > 0) hook_->on_line_end(LineEnd{frames_begun_, line - 1, time});
    }

    VirtualClock& clock_;
    Beam& beam_;  // the machine's: the line drawer follows it too
    LineDrawer& drawer_;
    LineHook* hook_ = nullptr;
    int next_line_ = 0;  // the next line start to handle, at the clock's alarm
    uint64_t frames_ = 0;
    uint64_t frames_begun_ = 0;
};

}  // namespace emu
