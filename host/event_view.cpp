/*
 * Plots a refresh's writes as small squares on a box that stands for the whole raster, and finds
 * the write under a pointer. Each beam place maps to a pixel by scaling its dot and line against
 * the raster's size, so drawing and hit-testing agree on where a write lies. Each colour comes
 * from one legend table, which `draw_event_legend` also prints, so view and legend match.
 */
#include "host/event_view.h"

#include <algorithm>
#include <cstdlib>

namespace host {
namespace {

// Odd so that the square, drawn from `kMark / 2` before the place, has the place at its centre.
constexpr int kMark = 3;           // a write's square, pixels a side
constexpr int kPointReach = 4;     // how far from a square the pointer still finds it
constexpr int kDimShift = 2;       // the refresh before: colours at a quarter
constexpr Rgb kDisplayed{40, 44, 64};
constexpr Rgb kBlanking{22, 22, 30};
constexpr Rgb kBeam{255, 255, 255};
constexpr Rgb kLegendText{220, 220, 220};

struct LegendEntry {
    const char* name;
    Rgb colour;
};
constexpr LegendEntry kLegend[] = {
    {"CRTC", {255, 200, 60}},  {"SEQ", {90, 220, 90}},      {"GC", {80, 160, 255}},
    {"AC", {240, 100, 240}},   {"DAC", {255, 80, 70}},      {"MISC", {0, 230, 230}},
    {"other port", {150, 150, 150}}, {"video memory", {235, 235, 235}},
};
// Indices into `kLegend`; they must follow the order of its entries.
constexpr size_t kOtherPort = 6;
constexpr size_t kVideoMemory = 7;

size_t legend_index(const emu::Event& event) {
    if (event.kind == emu::EventKind::kVram) return kVideoMemory;
    switch (event.unit()) {
        case emu::Unit::kCrtc: return 0;
        case emu::Unit::kSequencer: return 1;
        case emu::Unit::kGraphics: return 2;
        case emu::Unit::kAttribute: return 3;
        case emu::Unit::kDac: return 4;
        case emu::Unit::kMisc: return 5;
        default: return kOtherPort;
    }
}

// Each channel is shifted right, so 255 becomes 63.
Rgb dimmed(Rgb c) {
    return Rgb{static_cast<uint8_t>(c.r >> kDimShift), static_cast<uint8_t>(c.g >> kDimShift),
               static_cast<uint8_t>(c.b >> kDimShift)};
}

void plot(Canvas& canvas, const EventViewBox& box, const std::vector<emu::Event>& events, bool dim) {
    for (const emu::Event& e : events) {
        const Rgb colour = dim ? dimmed(event_colour(e)) : event_colour(e);
        canvas.fill(box.x_of(e.dot) - kMark / 2, box.y_of(e.line) - kMark / 2, kMark, kMark, colour);
    }
}

}  // namespace

// The dot is clamped into the line and then scaled in 64 bits so that `dot * width` cannot
// overflow; a raster of zero dots counts as one. For example, 800 dots in a 400-pixel box put dot
// 799 at `x + 399`.
int EventViewBox::x_of(int dot) const {
    const int dots = std::max(raster.line_dots, 1);
    return x + static_cast<int>(static_cast<int64_t>(std::clamp(dot, 0, dots - 1)) * width / dots);
}

int EventViewBox::y_of(int line) const {
    const int lines = std::max(raster.total_lines, 1);
    return y + static_cast<int>(static_cast<int64_t>(std::clamp(line, 0, lines - 1)) * height / lines);
}

Rgb event_colour(const emu::Event& event) { return kLegend[legend_index(event)].colour; }

void draw_event_view(Canvas& canvas, const EventViewBox& box, const std::vector<emu::Event>& dim,
                     const std::vector<emu::Event>& bright, int beam_line, int beam_dot) {
    canvas.fill(box.x, box.y, box.width, box.height, kBlanking);
    const int display_right = box.x_of(box.raster.display_dots);
    const int display_bottom = box.y_of(box.raster.display_lines);
    canvas.fill(box.x, box.y, display_right - box.x, display_bottom - box.y, kDisplayed);
    // The refresh before goes first so that the refresh shown covers it where both wrote.
    plot(canvas, box, dim, true);
    plot(canvas, box, bright, false);
    // A negative line means no beam place to mark.
    if (beam_line < 0) return;
    const int bx = box.x_of(beam_dot), by = box.y_of(beam_line);
    canvas.fill(box.x, by, box.width, 1, kBeam);
    canvas.fill(bx, box.y, 1, box.height, kBeam);
}

void draw_event_legend(Canvas& canvas, int x, int y) {
    for (const LegendEntry& entry : kLegend) {
        // A square of twice the mark, centred on the middle of the text line.
        canvas.fill(x, y + kGlyphHeight / 2 - kMark, 2 * kMark, 2 * kMark, entry.colour);
        canvas.text(x + 3 * kMark, y, entry.name, kLegendText);
        y += kGlyphHeight;
    }
}

int event_at(const EventViewBox& box, const std::vector<emu::Event>& events, int px, int py) {
    // A pointer outside the box and its margin skips the scan.
    if (px < box.x - kPointReach || py < box.y - kPointReach || px >= box.x + box.width + kPointReach ||
        py >= box.y + box.height + kPointReach)
        return -1;
    // Distance is the larger of the two axis gaps; starting just past the reach means only squares
    // within reach are kept.
    int best = -1, best_distance = kPointReach + 1;
    for (size_t i = 0; i < events.size(); ++i) {
        const int d = std::max(std::abs(box.x_of(events[i].dot) - px), std::abs(box.y_of(events[i].line) - py));
        // The latest of equals: drawn last, it is the one seen.
        if (d <= best_distance && d <= kPointReach) {
            best = static_cast<int>(i);
            best_distance = d;
        }
    }
    return best;
}

}  // namespace host
