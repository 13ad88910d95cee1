/*
 * Turns the misc output, sequencer and CRTC registers into a Timing, and keeps a Beam that maps
 * virtual time to raster position for frames counted from origin_. tabulate precomputes, for every
 * line, the times of the dots where horizontal blanking can change. This lets walk find the next
 * change of the masked status bits by stepping over lines and edges rather than single dots.
 * retime switches to new timing mid-frame, clamping the beam's line and dot into the new frame and
 * moving the origin so that time stays continuous.
 */
#include "emu/display_timing.h"

#include <algorithm>

#include "emu/crtc.h"
#include "emu/misc_output.h"
#include "emu/sequencer.h"

namespace emu {

namespace {
constexpr int kHorizontalTotalBias = 5;
constexpr int kVerticalTotalBias = 2;
constexpr int kBlankEndBits = 0x3F;
constexpr int kRetraceEndBits = 0x0F;
constexpr uint8_t kBlankEndBit5 = 0x80;  // CRTC 05h bit 7

// C++ % keeps the dividend's sign, so this maps, for example, -3 modulo 449 to 446.
int positive_mod(int64_t value, int modulus) {
    int64_t r = value % modulus;
    return static_cast<int>(r < 0 ? r + modulus : r);
}
}  // namespace

double Timing::refresh_hz() const {
    return static_cast<double>(dot_clock_hz) / (static_cast<double>(line_dots()) * total_lines);
}

Timing timing_from_registers(const MiscOutput& misc, const Sequencer& seq, const Crtc& crtc) {
    Timing t;
    t.dot_clock_hz = misc.dot_clock_hz();
    t.char_dots = seq.char_dots();
    // With the default registers, 00h = 5Fh gives 100 characters a line and 01h = 4Fh gives 80
    // displayed.
    t.line_chars = crtc.reg(crtc::kHorizontalTotal) + kHorizontalTotalBias;
    t.display_chars = crtc.reg(crtc::kHorizontalDisplayEnd) + 1;
    t.hblank_start = crtc.reg(crtc::kHorizontalBlankStart);
    int end_bits = (crtc.reg(crtc::kHorizontalBlankEnd) & 0x1F) |
                   ((crtc.reg(crtc::kHorizontalRetraceEnd) & kBlankEndBit5) ? 0x20 : 0);
    // Blank end is only 6 bits and is matched modulo 64. Start 50h with end bits 22h gives (22h -
    // 50h) & 3Fh = 18 characters, ending at 98. Equal bits give a full 64.
    int length = (end_bits - t.hblank_start) & kBlankEndBits;
    t.hblank_end = t.hblank_start + (length == 0 ? kBlankEndBits + 1 : length);
    t.blank_from = t.hblank_start * t.char_dots;
    // Blanking is clipped at the line's end, and whatever runs past the total continues from dot 0
    // of the next line as blank_carry.
    t.blank_to = std::min(t.hblank_end, t.line_chars) * t.char_dots;
    t.blank_carry = std::max(t.hblank_end - t.line_chars, 0) * t.char_dots;

    // Overflow register 07h: bit 0 VT8, 1 VDE8, 2 VRS8, 5 VT9, 6 VDE9, 7 VRS9.
    t.total_lines = crtc.vertical(crtc::kVerticalTotal, 0, 5) + kVerticalTotalBias;
    // With the defaults 06h = BFh, 07h = 1Fh and 12h = 8Fh, total is BFh + 100h + 2 = 449 lines
    // and display is 8Fh + 100h + 1 = 400.
    t.display_lines = crtc.vertical(crtc::kVerticalDisplayEnd, 1, 6) + 1;
    t.vretrace_start = crtc.vertical(crtc::kVerticalRetraceStart, 2, 7);
    int end_low = crtc.reg(crtc::kVerticalRetraceEnd) & kRetraceEndBits;
    int retrace_lines = (end_low - t.vretrace_start) & kRetraceEndBits;
    // This works like blank end with 4 bits: start 19Ch (412) with end low Eh gives (14 - 412) &
    // 15 = 2 lines, ending at 414. Equal bits give 16.
    t.vretrace_end = t.vretrace_start + (retrace_lines == 0 ? kRetraceEndBits + 1 : retrace_lines);
    return t;
}

void Beam::reset(Picoseconds origin, const Timing& timing) {
    origin_ = origin;
    timing_ = timing;
    tabulate();
}

Picoseconds Beam::offset_in_frame(int line, int dot) const {
    const int64_t hz = timing_.dot_clock_hz;
    // Rounding up returns the first picosecond at which the dot is reached, which position()
    // floors back to the same dot. Past about 2^63 / 10^12 dots the product needs 128 bits.
    int64_t dots = static_cast<int64_t>(line) * timing_.line_dots() + dot;
    // Below a few seconds of dots the product fits in 64 bits.
    if (dots < INT64_MAX / kPicosecondsPerSecond) return (dots * kPicosecondsPerSecond + hz - 1) / hz;
    return static_cast<Picoseconds>((static_cast<__int128>(dots) * kPicosecondsPerSecond + hz - 1) / hz);
}

void Beam::tabulate() {
    const Timing& t = timing_;
    // The edges are dot 0 plus each cut strictly inside the line, ascending and without repeats.
    // Cuts 640, 784 and 0 give edges 0, 640 and 784.
    int cuts[3] = {t.blank_from, t.blank_to, t.blank_carry};
    std::sort(cuts, cuts + 3);
    edge_count_ = 0;
    edge_dots_[edge_count_++] = 0;
    for (int cut : cuts)
        if (cut > edge_dots_[edge_count_ - 1] && cut < t.line_dots()) edge_dots_[edge_count_++] = cut;
    // One extra row is kept so that line total_lines at dot 0 holds the frame's length, which is
    // read below.
    edge_times_.resize(static_cast<size_t>(t.total_lines + 1) * kEdges);
    for (int line = 0; line <= t.total_lines; ++line)
        for (int e = 0; e < edge_count_; ++e)
            edge_times_[static_cast<size_t>(line) * kEdges + e] = offset_in_frame(line, edge_dots_[e]);
    frame_ps_ = edge_times_[static_cast<size_t>(t.total_lines) * kEdges];
}

Picoseconds Beam::time_of(int64_t line, int dot) const {
    const int64_t total = timing_.total_lines;
    // This is floor division for lines before the origin: line -1 in a 449-line frame gives frames
    // -1 and in_frame 448.
    int64_t frames = line >= 0 ? line / total : (line - total + 1) / total;
    int in_frame = static_cast<int>(line - frames * total);
    return origin_ + frames * frame_ps_ + offset_in_frame(in_frame, dot);
}

BeamPosition Beam::position(Picoseconds t) const {
    if (t <= origin_) return {0, 0};
    int64_t elapsed = t - origin_;
    int64_t frames = elapsed < frame_ps_ ? 0 : elapsed / frame_ps_;
    elapsed -= frames * frame_ps_;
    // elapsed < one frame: the product stays far below 2^63.
    int64_t dots = elapsed * timing_.dot_clock_hz / kPicosecondsPerSecond;
    int line_dots = timing_.line_dots();
    // The line counts up across frames without wrapping, and callers reduce it modulo total_lines.
    return {frames * timing_.total_lines + dots / line_dots, static_cast<int>(dots % line_dots)};
}

uint8_t Beam::status(Picoseconds t) const {
    BeamPosition p = position(t);
    return timing_.status(positive_mod(p.line, timing_.total_lines), p.dot);
}

int Beam::next_vertical_boundary(int line) const {
    // Returns the nearest of display end, retrace start and retrace end above `line`, or
    // total_lines, meaning the next frame's start.
    int next = timing_.total_lines;
    for (int b : {timing_.display_lines, timing_.vretrace_start, timing_.vretrace_end})
        if (b > line && b < next) next = b;
    return next;
}

StatusSpan Beam::span_at(Picoseconds t, uint8_t mask) const {
    const int total = timing_.total_lines;
    BeamPosition p = position(t);
    Picoseconds frame = origin_ + (p.line / total) * frame_ps_;
    int line = static_cast<int>(p.line % total);
    int edge = 1;
    while (edge < edge_count_ && edge_dots_[edge] <= p.dot) ++edge;
    return walk(timing_.status(line, p.dot), mask, t, frame, line, edge);
}

StatusSpan Beam::span_after(const StatusSpan& span, uint8_t mask) const {
    if (span.until == kNever) return span;
    // The status at the old span's end starts the new span, and the walk resumes at the edge after
    // it.
    uint8_t value = timing_.status(span.end_line, edge_dots_[span.end_edge]);
    return walk(value, mask, span.until, span.end_frame, span.end_line, span.end_edge + 1);
}

StatusSpan Beam::walk(uint8_t value, uint8_t mask, Picoseconds from, Picoseconds frame, int line,
                      int edge) const {
    const Timing& tm = timing_;
    const int total = tm.total_lines;
    // Only bit 0 changes within a line; without it the bits change at line starts.
    const bool within_lines = (mask & status::kDisplayDisabled) != 0;
    const uint8_t seen = value & mask;
    StatusSpan span;
    span.value = value;
    span.from = from;
    // If no masked bit changes within this many steps, the span is returned with until = kNever,
    // meaning open-ended.
    for (int steps = 0; steps < 2 * total + 2; ++steps) {
        // Within displayed lines, each remaining edge of the line is tested, and the first whose
        // masked status differs ends the span at its tabulated time.
        if (within_lines && line < tm.display_lines) {
            for (; edge < edge_count_; ++edge) {
                if ((tm.status(line, edge_dots_[edge]) & mask) != seen) {
                    span.until = frame + edge_times_[static_cast<size_t>(line) * kEdges + edge];
                    span.end_frame = frame;
                    span.end_line = line;
                    span.end_edge = edge;
                    return span;
                }
            }
            ++line;
        } else if (edge == 0 && (tm.status(line, 0) & mask) != seen) {
            span.until = frame + edge_times_[static_cast<size_t>(line) * kEdges];
            span.end_frame = frame;
            span.end_line = line;
            span.end_edge = 0;
            return span;
        } else {
            // The status holds to the next vertical boundary: jump there.
            line = next_vertical_boundary(line);
        }
        edge = 0;
        // Passing the last line moves on one frame, so `until` can lie in a later frame than
        // `from`.
        if (line >= total) {
            frame += frame_ps_;
            line = 0;
        }
    }
    span.until = kNever;
    return span;
}

int Beam::retime(Picoseconds t, const Timing& next) {
    BeamPosition p = position(t);
    int line = positive_mod(p.line, timing_.total_lines);
    line = std::min(line, next.total_lines - 1);
    int dot = std::min(p.dot, next.line_dots() - 1);
    timing_ = next;
    tabulate();
    origin_ = t - offset_in_frame(line, dot);
    return line;
}

}  // namespace emu
