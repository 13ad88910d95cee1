// Display timing: where the beam is at a given virtual time, derived from the
// CRT controller's timing registers and the dot clock, never from a mode
// number (a program may reprogram them).
//
// A line is (CRTC 00h + 5) character clocks of 8 or 9 dots (sequencer 01h);
// the frame is vertical total + 2 lines (06h, 07h bits 0 and 5). Line 0 is
// the first displayed line; lines 0 .. vertical display end (12h, 07h bits 1
// and 6) are displayed. Vertical retrace (sync) runs from the line vertical
// retrace start (10h, 07h bits 2 and 7) until the line whose low four bits
// equal 11h bits 0-3. Horizontal blanking runs from character 02h until the
// character whose low six bits equal the blank end (03h bits 0-4, 05h bit 7).
//
// Input status 1 (3DAh) as emulated: bit 3 during the vertical retrace lines;
// bit 0 during horizontal blanking and on every line after the vertical
// display end. Not emulated: horizontal retrace position (04h/05h), vertical
// blanking (15h/16h), the diagnostic bits 4-5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "emu/frame.h"

namespace emu {

class MiscOutput;
class Sequencer;
class Crtc;

namespace status {
inline constexpr uint8_t kDisplayDisabled = 0x01;  // bit 0
inline constexpr uint8_t kVerticalRetrace = 0x08;  // bit 3
}  // namespace status

struct Timing {
    uint32_t dot_clock_hz = 25'175'000;
    int char_dots = 8;
    int line_chars = 100;    // horizontal total
    int display_chars = 80;  // horizontal display end + 1
    int hblank_start = 80;   // first blanked character
    int hblank_end = 98;     // first character after blanking (may pass line_chars)
    int total_lines = 449;
    int display_lines = 400;  // vertical display end + 1
    int vretrace_start = 412;
    int vretrace_end = 414;  // first line after the retrace

    // The blanking in dots: [blank_from, blank_to) and, when it carries over
    // the end of the line, [0, blank_carry) of every line.
    int blank_from = 640, blank_to = 784, blank_carry = 0;

    int line_dots() const { return line_chars * char_dots; }
    double refresh_hz() const;
    bool in_hblank(int dot) const { return (dot >= blank_from && dot < blank_to) || dot < blank_carry; }
    bool in_vretrace(int line) const { return line >= vretrace_start && line < vretrace_end; }
    // Input status 1 at a line within the frame and a dot within the line.
    uint8_t status(int line, int dot) const {
        uint8_t value = 0;
        if (line >= display_lines || in_hblank(dot)) value |= status::kDisplayDisabled;
        if (in_vretrace(line)) value |= status::kVerticalRetrace;
        return value;
    }
};

Timing timing_from_registers(const MiscOutput& misc, const Sequencer& seq, const Crtc& crtc);

// A stretch of time over which input status 1 keeps one value, with the
// place of its end (a line start or blanking edge) for finding the next one.
struct StatusSpan {
    uint8_t value = 0;
    Picoseconds from = INT64_MAX;  // empty until computed
    Picoseconds until = INT64_MAX;
    Picoseconds end_frame = 0;  // origin of the frame that holds the end
    int end_line = 0;
    int end_edge = 0;
};

struct BeamPosition {
    int64_t line;  // counted from the current frame's line 0; may run past the frame
    int dot;
};

// The beam of the current frame: the time its line 0 began and the timing in
// force. Times are exact to the picosecond: a dot's time is rounded up, each
// frame lasts frame_ps() and the next frame's line 0 starts when it ends.
// The times of line starts and horizontal blanking edges within a frame are
// tabulated when the timing changes, so following the beam costs no division
// by the dot clock.
class Beam {
public:
    static constexpr Picoseconds kNever = INT64_MAX;
    static constexpr uint8_t kAllBits = 0xFF;

    void reset(Picoseconds origin, const Timing& timing);
    const Timing& timing() const { return timing_; }
    Picoseconds origin() const { return origin_; }
    Picoseconds frame_ps() const { return frame_ps_; }

    Picoseconds time_of(int64_t line, int dot) const;
    Picoseconds line_start(int64_t line) const {
        if (line >= 0 && line <= timing_.total_lines) return origin_ + edge_times_[static_cast<size_t>(line) * kEdges];
        return time_of(line, 0);
    }
    BeamPosition position(Picoseconds t) const;
    uint8_t status(Picoseconds t) const;
    // The status at t and how long it lasts. With a mask, how long the bits
    // in the mask keep their values: a mask without bit 0 changes only at
    // vertical boundaries, so its spans run over whole groups of lines.
    StatusSpan span_at(Picoseconds t, uint8_t mask = kAllBits) const;
    // The span that follows `span` (cheap: no division).
    StatusSpan span_after(const StatusSpan& span, uint8_t mask = kAllBits) const;
    Picoseconds next_status_change(Picoseconds t) const { return span_at(t).until; }

    // Moves line 0 to the start of the next frame.
    void next_frame() { origin_ += frame_ps_; }
    // New timing from time t on, keeping the beam's line and dot; returns the line.
    int retime(Picoseconds t, const Timing& next);

private:
    static constexpr int kEdges = 4;                       // line start and up to three blanking edges
    Picoseconds offset_in_frame(int line, int dot) const;  // from line 0, rounded up
    int next_vertical_boundary(int line) const;
    void tabulate();
    // From edge `edge` of `line` on, the first edge where the status's bits
    // in `mask` no longer equal those of `value`.
    StatusSpan walk(uint8_t value, uint8_t mask, Picoseconds from, Picoseconds frame, int line, int edge) const;

    Timing timing_;
    Picoseconds origin_ = 0;
    Picoseconds frame_ps_ = 0;
    int edge_dots_[kEdges] = {};  // dot 0, then the blanking edges in order
    int edge_count_ = 1;
    std::vector<Picoseconds> edge_times_;  // per line (0..total), per edge: offset from line 0
};

}  // namespace emu
