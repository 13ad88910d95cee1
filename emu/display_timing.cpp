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

int positive_mod(int64_t value, int modulus) {
    int64_t r = value % modulus;
    return static_cast<int>(r < 0 ? r + modulus : r);
}
}  // namespace

double Timing::refresh_hz() const {
    return static_cast<double>(dot_clock_hz) / (static_cast<double>(line_dots()) * total_lines);
}

bool Timing::in_hblank(int dot) const {
    int c = dot / char_dots;
    if (c >= hblank_start && c < hblank_end) return true;
    return hblank_end > line_chars && c < hblank_end - line_chars;  // blanking carried into the line
}

bool Timing::in_vretrace(int line) const {
    if (vretrace_end > vretrace_start) return line >= vretrace_start && line < vretrace_end;
    return false;
}

uint8_t Timing::status(int line, int dot) const {
    uint8_t value = 0;
    if (line >= display_lines || in_hblank(dot)) value |= status::kDisplayDisabled;
    if (in_vretrace(line)) value |= status::kVerticalRetrace;
    return value;
}

Timing timing_from_registers(const MiscOutput& misc, const Sequencer& seq, const Crtc& crtc) {
    Timing t;
    t.dot_clock_hz = misc.dot_clock_hz();
    t.char_dots = seq.char_dots();
    t.line_chars = crtc.reg(crtc::kHorizontalTotal) + kHorizontalTotalBias;
    t.display_chars = crtc.reg(crtc::kHorizontalDisplayEnd) + 1;
    t.hblank_start = crtc.reg(crtc::kHorizontalBlankStart);
    int end_bits = (crtc.reg(crtc::kHorizontalBlankEnd) & 0x1F) |
                   ((crtc.reg(crtc::kHorizontalRetraceEnd) & kBlankEndBit5) ? 0x20 : 0);
    int length = (end_bits - t.hblank_start) & kBlankEndBits;
    t.hblank_end = t.hblank_start + (length == 0 ? kBlankEndBits + 1 : length);

    // Overflow register 07h: bit 0 VT8, 1 VDE8, 2 VRS8, 5 VT9, 6 VDE9, 7 VRS9.
    t.total_lines = crtc.vertical(crtc::kVerticalTotal, 0, 5) + kVerticalTotalBias;
    t.display_lines = crtc.vertical(crtc::kVerticalDisplayEnd, 1, 6) + 1;
    t.vretrace_start = crtc.vertical(crtc::kVerticalRetraceStart, 2, 7);
    int end_low = crtc.reg(crtc::kVerticalRetraceEnd) & kRetraceEndBits;
    int retrace_lines = (end_low - t.vretrace_start) & kRetraceEndBits;
    t.vretrace_end = t.vretrace_start + (retrace_lines == 0 ? kRetraceEndBits + 1 : retrace_lines);
    return t;
}

void Beam::reset(Picoseconds origin, const Timing& timing) {
    origin_ = origin;
    timing_ = timing;
}

Picoseconds Beam::time_of(int64_t line, int dot) const {
    __int128 dots = static_cast<__int128>(line) * timing_.line_dots() + dot;
    __int128 scaled = dots * kPicosecondsPerSecond;
    __int128 hz = timing_.dot_clock_hz;
    return origin_ + static_cast<Picoseconds>((scaled + hz - 1) / hz);  // rounded up
}

BeamPosition Beam::position(Picoseconds t) const {
    if (t <= origin_) return {0, 0};
    __int128 dots = static_cast<__int128>(t - origin_) * timing_.dot_clock_hz / kPicosecondsPerSecond;
    int line_dots = timing_.line_dots();
    return {static_cast<int64_t>(dots / line_dots), static_cast<int>(dots % line_dots)};
}

uint8_t Beam::status(Picoseconds t) const {
    BeamPosition p = position(t);
    return timing_.status(positive_mod(p.line, timing_.total_lines), p.dot);
}

int Beam::next_vertical_boundary(int line) const {
    int next = timing_.total_lines;
    for (int b : {timing_.display_lines, timing_.vretrace_start, timing_.vretrace_end})
        if (b > line && b < next) next = b;
    return next;
}

Picoseconds Beam::next_status_change(Picoseconds t) const {
    const Timing& tm = timing_;
    BeamPosition p = position(t);
    const int total = tm.total_lines;
    const uint8_t current = status(t);
    // Dots inside a line where the horizontal blanking may switch.
    int cuts[3] = {tm.hblank_start * tm.char_dots, std::min(tm.hblank_end, tm.line_chars) * tm.char_dots,
                   std::max(tm.hblank_end - tm.line_chars, 0) * tm.char_dots};
    std::sort(cuts, cuts + 3);
    const int64_t limit = p.line + 2 * static_cast<int64_t>(total) + 2;
    for (int64_t line = p.line; line < limit; ++line) {
        int in_frame = positive_mod(line, total);
        bool fresh = line != p.line;
        if (fresh && tm.status(in_frame, 0) != current) return time_of(line, 0);
        if (in_frame < tm.display_lines) {
            int from = fresh ? 0 : p.dot;
            for (int cut : cuts)
                if (cut > from && cut < tm.line_dots() && tm.status(in_frame, cut) != current)
                    return time_of(line, cut);
        } else {
            // The status holds to the next vertical boundary: jump there.
            line += next_vertical_boundary(in_frame) - in_frame - 1;
        }
    }
    return kNever;
}

int Beam::retime(Picoseconds t, const Timing& next) {
    BeamPosition p = position(t);
    int line = positive_mod(p.line, timing_.total_lines);
    line = std::min(line, next.total_lines - 1);
    int dot = std::min(p.dot, next.line_dots() - 1);
    timing_ = next;
    origin_ = 0;
    origin_ = t - time_of(line, dot);
    return line;
}

}  // namespace emu
