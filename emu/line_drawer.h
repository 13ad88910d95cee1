// The line drawer: when the displayed lines are drawn, and everything the
// drawing of a frame keeps between beam events.
//
// A displayed line shows the registers and memory as they were when the beam
// started it. With the shortcuts on, the drawer draws it only when something
// it may show is about to change, or when the frame ends: the lines the beam
// started since are then drawn in one run, each as it was at its start, since
// nothing they show changed in between. So every write that the scan-out
// could see first asks the drawer to draw the lines started before it
// (draw_started): port writes that change the picture, writes of video memory
// that the lines started by then may show (write_may_show), the BIOS and the
// host's own writes. With the shortcuts off (the plain scan-out), every
// displayed line is a beam event of its own and drawn at its start.
//
// The drawer holds the frame's whole state: whether a frame is under way
// (begun at line 0 with a sink, handed over at vertical retrace), the next
// line to draw and its start, the overlap test's cursor, and the CRT
// controller's row counters; the scan-out (emu/scanout.h) draws the lines.
// Not emulated: anything between line starts (a line shows the state at its
// start; a write during it shows from the next one).
#pragma once

#include <algorithm>
#include <cstdint>

#include "emu/display_timing.h"
#include "emu/scanout.h"
#include "emu/video_memory.h"

namespace emu {

struct Vga;

class LineDrawer {
public:
    LineDrawer(const Vga& vga, const Beam& beam) : vga_(vga), beam_(beam) {}

    // --- The host's side ---------------------------------------------------
    void set_sink(FrameSink* sink) { sink_ = sink; }
    FrameSink* sink() const { return sink_; }
    bool has_sink() const { return sink_ != nullptr; }
    // Off: the plain scan-out, every displayed line fetched at its own start.
    void set_shortcuts(bool on) {
        shortcuts_ = on;
        scanout_.set_reuse(on);
    }
    bool shortcuts() const { return shortcuts_; }
    // The sink or the way of drawing changed: the frame under way is dropped,
    // and one begins cleanly at the next line 0.
    void restart() {
        frame_open_ = false;
        scan_time_ = Beam::kNever;
    }

    // --- Beam events (emu/beam_scheduler.h) ----------------------------------
    // The start of a line the scheduler stops at: line 0 begins a frame, and
    // in the plain scan-out each displayed line is drawn.
    void line_start(int line);
    // The start of vertical retrace at `line`: the frame's lines above it are
    // drawn and the frame goes to the sink; the start address is latched.
    void vertical_retrace(int line, Picoseconds time, uint64_t number);
    // The frame's last line ended: the lines not drawn yet have all started.
    void frame_end() { close_lines(beam_.timing().display_lines); }
    // New timing from the line after `line` on.
    void retimed(int line) {
        started_line_ = -1;
        set_scan_line(line + 1);
    }

    // --- Writes ---------------------------------------------------------------
    // The next line to draw starts at scan_time(); never when none is left.
    Picoseconds scan_time() const { return scan_time_; }
    // Draws the lines started by `now`, before something they show changes.
    void draw_started(Picoseconds now) {
        if (now >= scan_time_) draw_lines_started_by(now);
    }
    // Whether a write of video memory at [from, from + count) that lasts
    // until `end` may show on a line not drawn yet that starts by then: if
    // not, it can be done at once, before or after drawing them.
    bool write_may_show(uint16_t from, uint32_t count, Picoseconds end) {
        if (end < scan_time_) return false;
        const int lines = last_line_started_by(end) - scan_line_ + 1;
        const VideoMemory::Span reach = VideoMemory::cpu_write_reach(from, count);
        return scanout_.may_show(vga_, rows_, scan_line_, lines, reach.from, reach.count);
    }
    // Before a single access writes video memory at `now`.
    void before_write(Picoseconds now, uint16_t from, uint32_t count) {
        if (now >= scan_time_ && write_may_show(from, count, now)) draw_lines_started_by(now);
    }

private:
    void set_scan_line(int line) {
        scan_line_ = line;
        started_line_ = std::max(started_line_, line - 1);
        scan_time_ = frame_open_ && shortcuts_ && line < beam_.timing().display_lines ? beam_.line_start(line)
                                                                                      : Beam::kNever;
    }
    // The lines above `end` not drawn yet have all started.
    void close_lines(int end);
    [[gnu::noinline]] void draw_lines_started_by(Picoseconds t);
    // The last line started by t (never earlier than a time asked before).
    int last_line_started_by(Picoseconds t) {
        const int end = beam_.timing().display_lines;
        while (started_line_ + 1 < end && beam_.line_start(started_line_ + 1) <= t) ++started_line_;
        return started_line_;
    }

    const Vga& vga_;
    const Beam& beam_;
    ScanOut scanout_;
    FrameSink* sink_ = nullptr;
    bool shortcuts_ = true;

    bool frame_open_ = false;              // a frame is under way: begun at line 0, not handed over
    int scan_line_ = 0;                    // the next line to draw
    Picoseconds scan_time_ = Beam::kNever;  // its start; never when none is left or the drawing is plain
    int started_line_ = -1;                // a line known to have started: the overlap test's cursor
    RowCounters rows_;                     // the CRT controller's counters at scan_line_
};

}  // namespace emu
