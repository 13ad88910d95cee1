#include "host/planes_view.h"

#include <algorithm>
#include <array>

#include "emu/attribute_controller.h"
#include "emu/crtc.h"
#include "emu/video_memory.h"

namespace host {
namespace {

constexpr int kPixelsPerCounter = 4;  // one from each plane
constexpr uint32_t kCounters = 0x10000;
constexpr Rgb kWindow{255, 230, 0};
constexpr Rgb kSplit{0, 230, 255};
constexpr Rgb kPage{110, 110, 130};

// How memory is laid out in the view: counters a row, rows, and the
// sampling when it is larger than the columns.
struct Layout {
    int x = 0, y = 0;
    int shift = 0;          // 0 byte, 1 word, 2 doubleword addressing
    uint32_t counters = 0;  // address counters that cover the 64 KB
    int row = 1;            // counters a row
    int rows = 1;
    int step_x = 1;         // view pixel: one of every step_x memory pixels
    int step_y = 1;         // and of every step_y rows

    int visible_rows() const { return (rows + step_y - 1) / step_y; }
    // The view's top left pixel of memory row `r`, counter `c` within it.
    bool place(int r, int c, int& px, int& py) const {
        const int vr = r / step_y;
        const int column = vr / kPlanesColumnHeight;
        if (r < 0 || column >= kPlanesColumns) return false;
        px = x + column * (kPlanesColumnWidth + kPlanesGap) + c * kPixelsPerCounter / step_x;
        py = y + vr % kPlanesColumnHeight;
        return true;
    }
};

// The memory address the CRT controller puts out for address counter `c`.
uint16_t memory_address(const emu::Machine& m, uint32_t c) {
    const uint8_t mode = m.crtc_reg(emu::crtc::kModeControl);
    if (m.crtc_reg(emu::crtc::kUnderlineLocation) & emu::crtc::kDoubleword)
        return static_cast<uint16_t>(c << 2 | (c >> 14 & 3));
    if (mode & emu::crtc::kByteMode) return static_cast<uint16_t>(c);
    const int wrap_bit = (mode & emu::crtc::kAddressWrap) ? 15 : 13;
    return static_cast<uint16_t>(c << 1 | (c >> wrap_bit & 1));
}

Layout layout_of(int x, int y, const emu::Machine& m) {
    Layout l;
    l.x = x;
    l.y = y;
    if (m.crtc_reg(emu::crtc::kUnderlineLocation) & emu::crtc::kDoubleword) {
        l.shift = 2;
    } else if (!(m.crtc_reg(emu::crtc::kModeControl) & emu::crtc::kByteMode)) {
        l.shift = 1;
    }
    l.counters = kCounters >> l.shift;
    l.row = std::max(1, 2 * m.crtc_reg(emu::crtc::kOffset));
    l.rows = static_cast<int>((l.counters + l.row - 1) / l.row);
    l.step_x = (l.row * kPixelsPerCounter + kPlanesColumnWidth - 1) / kPlanesColumnWidth;
    l.step_y = (l.rows + kPlanesColumns * kPlanesColumnHeight - 1) / (kPlanesColumns * kPlanesColumnHeight);
    return l;
}

// The DAC's colours, looked up once for the whole view.
std::array<Rgb, 256> dac_colours(const emu::Machine& m) {
    std::array<Rgb, 256> colours{};
    for (int entry = 0; entry < 256; ++entry) {
        const auto e = static_cast<uint8_t>(entry);
        colours[entry] = Rgb{emu::dac_to_8bit(m.dac_component(e, 0)), emu::dac_to_8bit(m.dac_component(e, 1)),
                             emu::dac_to_8bit(m.dac_component(e, 2))};
    }
    return colours;
}

void draw_memory(Canvas& canvas, const Layout& l, const emu::Machine& m) {
    const std::array<Rgb, 256> colours = dac_colours(m);
    const int width = std::min(kPlanesColumnWidth, l.row * kPixelsPerCounter / l.step_x);
    for (int vr = 0; vr < l.visible_rows(); ++vr) {
        const int r = vr * l.step_y;
        int px = 0, py = 0;
        if (!l.place(r, 0, px, py)) break;
        for (int vx = 0; vx < width; ++vx) {
            const int pixel = vx * l.step_x;
            const uint32_t counter = static_cast<uint32_t>(r) * l.row + pixel / kPixelsPerCounter;
            if (counter >= l.counters) break;
            const uint8_t byte = m.plane_byte(pixel % kPixelsPerCounter, memory_address(m, counter));
            canvas.put(px + vx, py, colours[byte]);
        }
    }
}

// Outlines `count` rows from counter `start` on, `counters` wide.
void outline_rows(Canvas& canvas, const Layout& l, uint32_t start, int count, int counters, Rgb colour) {
    const int first = static_cast<int>(start / l.row);
    const int left = static_cast<int>(start % l.row);
    const int right = std::min(left + counters, l.row);
    const int w = (right - left) * kPixelsPerCounter / l.step_x;
    for (int r = first; r < first + count && r < l.rows; r += l.step_y) {
        int px = 0, py = 0;
        if (!l.place(r, left, px, py)) return;
        canvas.put(px, py, colour);
        canvas.put(px + w - 1, py, colour);
        if (r == first || r + l.step_y >= first + count) canvas.fill(px, py, w, 1, colour);
    }
}

void mark_pages(Canvas& canvas, const Layout& l, int page_rows) {
    if (page_rows <= 0) return;
    constexpr int kDash = 4;
    const int w = std::min(kPlanesColumnWidth, l.row * kPixelsPerCounter / l.step_x);
    for (int r = page_rows; r < l.rows; r += page_rows) {
        int px = 0, py = 0;
        if (!l.place(r, 0, px, py)) return;
        for (int d = 0; d < w; d += 2 * kDash) canvas.fill(px + d, py, std::min(kDash, w - d), 1, kPage);
    }
}


// The four planes side by side, a byte a pixel in grey, for modes whose
// bytes are no 256-colour pixels (text: characters, attributes, the font).
constexpr int kPlaneWidth = 160;  // bytes a row: 410 rows hold a plane's 64 KB
constexpr int kPlaneGap = (kPlanesViewWidth - emu::VideoMemory::kPlanes * kPlaneWidth) / (emu::VideoMemory::kPlanes - 1);

void draw_planes(Canvas& canvas, int x, int y, const emu::Machine& m) {
    for (int plane = 0; plane < emu::VideoMemory::kPlanes; ++plane) {
        const int left = x + plane * (kPlaneWidth + kPlaneGap);
        for (uint32_t offset = 0; offset < kCounters; ++offset) {
            const uint8_t byte = m.plane_byte(plane, static_cast<uint16_t>(offset));
            canvas.put(left + static_cast<int>(offset % kPlaneWidth), y + static_cast<int>(offset / kPlaneWidth),
                       Rgb{byte, byte, byte});
        }
    }
}

// Outlines the bytes [from, from + count) of every plane, row by row of the view.
void outline_bytes(Canvas& canvas, int x, int y, uint32_t from, uint32_t count, Rgb colour) {
    if (count == 0) return;
    const int first = static_cast<int>(from / kPlaneWidth);
    const int last = static_cast<int>(std::min<uint32_t>(from + count - 1, kCounters - 1) / kPlaneWidth);
    for (int plane = 0; plane < emu::VideoMemory::kPlanes; ++plane)
        canvas.outline(x + plane * (kPlaneWidth + kPlaneGap), y + first, kPlaneWidth, last - first + 1, colour);
}

// What the CRT controller shows: rows of the window and of the split.
struct Shown {
    int window_rows = 0;
    int split_rows = 0;
    int page_rows = 0;
};

Shown shown_rows(const emu::Frame& frame, const emu::Machine& machine) {
    const int row_lines = std::max(frame.row_scan_lines, 1);
    const int window_lines = std::min(frame.lines, machine.line_compare() + 1);
    return Shown{(window_lines + row_lines - 1) / row_lines, std::max(0, frame.lines - window_lines) / row_lines,
                 frame.lines / row_lines};
}

std::vector<std::string> draw_raw_planes(Canvas& canvas, int x, int y, const emu::Frame& frame,
                                         const emu::Machine& machine) {
    draw_planes(canvas, x, y, machine);
    const Layout l = layout_of(x, y, machine);
    const Shown shown = shown_rows(frame, machine);
    const auto bytes = [&](int rows) { return static_cast<uint32_t>(rows) * (static_cast<uint32_t>(l.row) << l.shift); };
    outline_bytes(canvas, x, y, 0, bytes(shown.split_rows), kSplit);
    outline_bytes(canvas, x, y, memory_address(machine, machine.start_address()), bytes(shown.window_rows), kWindow);
    return {format("planes 0-3, %d bytes a row, a byte a grey pixel (no 256-colour mode)", kPlaneWidth),
            format("yellow: the window's bytes from %04Xh; cyan: the split's from 0000h",
                   memory_address(machine, machine.start_address()))};
}

bool eight_bit_graphics(const emu::Machine& m) {
    const uint8_t mode = m.attribute_reg(emu::ac::kModeControl);
    return (mode & emu::ac::kEightBitColor) && (mode & emu::ac::kGraphics);
}

}  // namespace

std::vector<std::string> draw_planes_view(Canvas& canvas, int x, int y, const emu::Frame& frame,
                                          const emu::Machine& machine) {
    if (!eight_bit_graphics(machine)) return draw_raw_planes(canvas, x, y, frame, machine);
    const Layout l = layout_of(x, y, machine);
    draw_memory(canvas, l, machine);
    const Shown rows = shown_rows(frame, machine);
    // The displayed width in counters: a row of the picture is frame.width pixels.
    const int shown = std::max(1, frame.width / kPixelsPerCounter);
    mark_pages(canvas, l, rows.page_rows);
    if (rows.split_rows > 0) outline_rows(canvas, l, 0, rows.split_rows, shown, kSplit);
    outline_rows(canvas, l, machine.start_address(), rows.window_rows, shown, kWindow);
    return {format("%d addresses a row; yellow: the window from %04Xh, %d rows", l.row << l.shift,
                   machine.start_address(), rows.window_rows),
            format("cyan: the split from 0000h, %d rows; dashes: pages of %d rows", rows.split_rows, rows.page_rows)};
}

}  // namespace host
