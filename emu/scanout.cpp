#include "emu/scanout.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "emu/display_timing.h"
#include "emu/vga.h"

namespace emu {

namespace {
constexpr int kPixelsPerCharEightBit = 4;  // one byte from each plane, two dots each
constexpr int kPanMask = 0x07;
constexpr size_t kMemoryBytes = VideoMemory::kPlaneSize * VideoMemory::kPlanes;
constexpr size_t kPaletteBytes = Dac::kEntries * 3;

// Text: the blink clocks run off the vertical retrace.
constexpr int kCursorBlinkShift = 3;     // 8 refreshes on, 8 off
constexpr int kCharacterBlinkShift = 4;  // 16 refreshes on, 16 off
constexpr int kFontSlotBytes = 32;
constexpr int kFontPlane = 2;
constexpr uint8_t kLineGraphicsFirst = 0xC0;
constexpr uint8_t kLineGraphicsLast = 0xDF;
constexpr uint8_t kBlinkBit = 0x80;  // in an attribute byte
constexpr int kNineDotPanNone = 8;   // pel panning 8 leaves 9-dot text in place

bool text_mode(const Vga& vga) { return (vga.ac.mode_control() & ac::kGraphics) == 0; }

// Dots that horizontal pel panning shifts text by.
int text_pan_dots(uint8_t pan, bool nine_dots) {
    if (!nine_dots) return pan & 0x07;
    return pan < kNineDotPanNone ? pan + 1 : 0;
}

// What holds for a whole scan line of text.
struct TextLine {
    bool nine = true;  // 9-dot characters
    bool line_graphics = true;
    bool blink = true;
    bool characters_shown = true;  // the blink's lit half
    bool cursor_here = false;      // the cursor is lit and covers this row of its cell
    uint16_t cursor = 0;           // its character address
    const uint8_t* font_row = nullptr;  // plane 2 at this row of character 0
};

// A cell's dots on the line before colour, the leftmost the highest bit: 9,
// or 8 for 8-dot characters.
unsigned text_cell_dots(const TextLine& t, uint16_t counter, uint8_t character, uint8_t attribute) {
    unsigned dots = t.font_row[static_cast<size_t>(character) * kFontSlotBytes * VideoMemory::kPlanes];
    if (t.blink && (attribute & kBlinkBit) && !t.characters_shown) dots = 0;
    // The 9th dot: a copy of the 8th for the line-drawing characters, else background.
    dots <<= 1;
    if (t.line_graphics && character >= kLineGraphicsFirst && character <= kLineGraphicsLast) dots |= dots >> 1 & 1;
    if (t.cursor_here && counter == t.cursor) dots = 0x1FF;
    return t.nine ? dots : dots >> 1;
}

bool eight_bit_graphics(const Vga& vga) {
    uint8_t mode = vga.ac.mode_control();
    return (mode & ac::kEightBitColor) && (mode & ac::kGraphics);
}

// Whether [a, a + a_count) and [b, b + b_count) share an address, both
// wrapping at 64 KB.
bool ranges_overlap(uint16_t a, uint64_t a_count, uint16_t b, uint64_t b_count) {
    if (a_count == 0 || b_count == 0) return false;
    if (a_count >= VideoMemory::kPlaneSize || b_count >= VideoMemory::kPlaneSize) return true;
    return static_cast<uint16_t>(b - a) < a_count || static_cast<uint16_t>(a - b) < b_count;
}

// The memory address the CRT controller puts out for address counter `c`.
uint16_t memory_address(const Crtc& crtc, uint16_t c) {
    if (crtc.doubleword_mode()) return static_cast<uint16_t>(c << 2 | (c >> 14 & 3));
    if (crtc.byte_mode()) return c;
    int wrap_bit = crtc.word_wrap_bit15() ? 15 : 13;
    return static_cast<uint16_t>(c << 1 | (c >> wrap_bit & 1));
}
}  // namespace

void ScanOut::begin_frame(const Vga& vga, const Timing& timing, double refresh_hz, RowCounters& rows) {
    frame_.refresh_hz = refresh_hz;
    frame_.width = eight_bit_graphics(vga) ? timing.display_chars * kPixelsPerCharEightBit
                                           : timing.display_chars * timing.char_dots;
    frame_.lines = timing.display_lines;
    frame_.row_scan_lines = (vga.crtc.max_scan_line() + 1) * (vga.crtc.double_scan() ? 2 : 1);
    const size_t size = static_cast<size_t>(frame_.width) * frame_.lines;
    if (frame_.pixels.size() != size || line_sources_.size() != static_cast<size_t>(frame_.lines)) {
        frame_.pixels.assign(size, 0);
        line_sources_.assign(frame_.lines, LineSource{});
    }
    frame_.line_palette.assign(frame_.lines, 0);
    palette_count_ = 0;
    rows = RowCounters{latched_start_, 0, 0, false};
}

uint16_t ScanOut::take_palette(const Vga& vga) {
    const auto& colors = vga.dac.colors();
    bool same = palette_count_ > 0 &&
                (vga.dac.version() == palette_version_ ||
                 std::memcmp(frame_.palettes[palette_count_ - 1].data(), colors.data(), kPaletteBytes) == 0);
    palette_version_ = vga.dac.version();
    if (!same) {
        ++palette_count_;
        if (frame_.palettes.size() < static_cast<size_t>(palette_count_)) frame_.palettes.emplace_back();
        frame_.palettes[palette_count_ - 1].assign(colors.begin(), colors.end());
    }
    return static_cast<uint16_t>(palette_count_ - 1);
}

void ScanOut::fetch_line(uint8_t* out, const Vga& vga, int pan_pixels, const RowCounters& rows) const {
    const Crtc& crtc = vga.crtc;
    const uint8_t* memory = vga.vram.data();
    const size_t width = static_cast<size_t>(frame_.width);
    if (crtc.byte_mode() && !crtc.doubleword_mode()) {
        // Consecutive addresses: one copy, split where the counter wraps at 64 KB.
        size_t from = static_cast<size_t>(rows.row_address) * 4 + pan_pixels;
        size_t first = std::min(width, kMemoryBytes - from);
        std::memcpy(out, memory + from, first);
        if (first < width) std::memcpy(out + first, memory, width - first);
        return;
    }
    size_t produced = 0;
    for (uint16_t c = rows.row_address; produced < width; ++c) {
        const uint8_t* quad = memory + static_cast<size_t>(memory_address(crtc, c)) * 4;
        for (int k = produced == 0 ? pan_pixels : 0; k < 4 && produced < width; ++k)
            out[produced++] = quad[k];
    }
}

void ScanOut::fetch_text_line(uint8_t* out, const Vga& vga, int pan, const RowCounters& rows) const {
    const Crtc& crtc = vga.crtc;
    const AttributeController& ac = vga.ac;
    const uint8_t* memory = vga.vram.data();
    TextLine t;
    t.nine = (vga.seq.reg(seq::kClockingMode) & seq::kEightDotChars) == 0;
    t.line_graphics = (ac.mode_control() & ac::kLineGraphics) != 0;
    t.blink = (ac.mode_control() & ac::kBlink) != 0;
    t.characters_shown = (refresh_count_ >> kCharacterBlinkShift & 1) == 0;
    t.cursor_here = !crtc.cursor_off() && (refresh_count_ >> kCursorBlinkShift & 1) == 0 &&
                    rows.row_scan >= crtc.cursor_first_row() && rows.row_scan <= crtc.cursor_last_row();
    t.cursor = crtc.cursor_location();
    t.font_row = memory + static_cast<size_t>(rows.row_scan) * VideoMemory::kPlanes + kFontPlane;
    const int cell_dots = t.nine ? 9 : 8;
    const int repeat = std::max(vga.seq.char_dots() / cell_dots, 1);  // 2 with the dot clock halved
    const size_t width = static_cast<size_t>(frame_.width);
    int skip = text_pan_dots(static_cast<uint8_t>(pan), t.nine) * repeat;
    size_t produced = 0;
    for (uint16_t c = rows.row_address; produced < width; ++c) {
        const uint8_t* quad = memory + static_cast<size_t>(memory_address(crtc, c)) * VideoMemory::kPlanes;
        const uint8_t attribute = quad[1];
        const unsigned dots = text_cell_dots(t, c, quad[0], attribute);
        const uint8_t background = t.blink ? (attribute >> 4 & 0x07) : attribute >> 4;
        const uint8_t colours[2] = {ac.dac_index(background), ac.dac_index(attribute & 0x0F)};
        for (int dot = cell_dots - 1; dot >= 0 && produced < width; --dot) {
            for (int r = 0; r < repeat && produced < width; ++r) {
                if (skip > 0) {
                    --skip;
                } else {
                    out[produced++] = colours[dots >> dot & 1];
                }
            }
        }
    }
}

const ScanOut::LineSetup& ScanOut::line_setup(const Vga& vga) const {
    const uint64_t versions = register_versions(vga);
    if (versions != setup_versions_) {
        setup_ = read_line_setup(vga);
        setup_versions_ = versions;
    }
    return setup_;
}

uint64_t ScanOut::register_versions(const Vga& vga) {
    return vga.seq.version() + vga.crtc.version() + vga.ac.version();
}

ScanOut::LineSetup ScanOut::read_line_setup(const Vga& vga) {
    const Crtc& crtc = vga.crtc;
    LineSetup setup;
    const bool text = text_mode(vga);
    if (vga.seq.screen_off() || !vga.ac.palette_address_source() || !(text || eight_bit_graphics(vga))) {
        setup.kind = LineKind::kBlank;
        setup.fill = vga.ac.palette_address_source() ? 0 : vga.ac.overscan();
    } else if (text) {
        setup.kind = LineKind::kText;
    } else {
        setup.kind = crtc.byte_mode() && !crtc.doubleword_mode() ? LineKind::kBytes : LineKind::kAddressed;
    }
    setup.pan = text ? vga.ac.pel_panning() : vga.ac.pel_panning() & kPanMask;
    setup.pan_stops_at_split = (vga.ac.mode_control() & ac::kPanningCompatibility) != 0;
    setup.line_compare = crtc.line_compare();
    setup.double_scan = crtc.double_scan();
    setup.max_scan_line = crtc.max_scan_line();
    setup.row_advance = static_cast<uint16_t>(2 * crtc.offset());
    const int row_lines = (setup.max_scan_line + 1) * (setup.double_scan ? 2 : 1);
    setup.row_lines_shift = std::has_single_bit(static_cast<unsigned>(row_lines)) ? std::countr_zero(static_cast<unsigned>(row_lines)) : -1;
    return setup;
}

bool ScanOut::may_show(const Vga& vga, const RowCounters& rows, int first, int lines, uint16_t from,
                       uint32_t count) const {
    if (lines <= 0) return false;
    const LineSetup& setup = line_setup(vga);
    switch (setup.kind) {
        case LineKind::kBlank:
            return false;
        case LineKind::kText:
        case LineKind::kAddressed:
            return true;
        case LineKind::kBytes:
            break;
    }
    // The lines reach at most a row more than they fill; each row shows the
    // addresses of a line and one more for panning.
    const uint64_t row_count = (setup.row_lines_shift >= 0 ? lines >> setup.row_lines_shift : lines) + 2;
    const uint64_t reach = row_count * setup.row_advance + static_cast<uint64_t>(frame_.width) / 4 + 1;
    if (ranges_overlap(rows.row_address, reach, from, count)) return true;
    // Below a split among them the rows start again at address 0.
    const bool splits = setup.line_compare >= first && setup.line_compare < first + lines;
    return splits && ranges_overlap(0, reach, from, count);
}

void ScanOut::render_lines(int first, int last, const Vga& vga, RowCounters& rows) {
    last = std::min(last, frame_.lines - 1);
    if (first > last) return;
    // The DAC is rewritten only by the fades: most lines keep the palette of the line above.
    const bool same_palette = palette_count_ > 0 && vga.dac.version() == palette_version_;
    const uint16_t palette = same_palette ? static_cast<uint16_t>(palette_count_ - 1) : take_palette(vga);
    std::fill(frame_.line_palette.begin() + first, frame_.line_palette.begin() + last + 1, palette);
    const LineSetup& setup = line_setup(vga);
    for (int line = first; line <= last; ++line) {
        draw_line(line, setup, vga, rows);
        advance_row_scan(line, setup, rows);
    }
}

void ScanOut::draw_line(int line, const LineSetup& setup, const Vga& vga, const RowCounters& rows) {
    const size_t width = static_cast<size_t>(frame_.width);
    uint8_t* out = frame_.pixels.data() + width * line;
    LineSource& source = line_sources_[line];
    const int pan = rows.below_split && setup.pan_stops_at_split ? 0 : setup.pan;
    switch (setup.kind) {
        case LineKind::kBlank:
            std::memset(out, setup.fill, width);
            source.valid = false;
            return;
        case LineKind::kText:
            fetch_text_line(out, vga, pan, rows);
            source.valid = false;
            return;
        case LineKind::kAddressed:
            fetch_line(out, vga, pan >> 1, rows);  // two dots per pixel
            source.valid = false;
            return;
        case LineKind::kBytes:
            break;
    }
    const uint64_t newest = vga.vram.newest_write(rows.row_address, static_cast<uint32_t>(width / 4 + 1));
    if (!reuse_) {
        fetch_line(out, vga, pan >> 1, rows);
    } else if (holds(source, pan, newest, rows)) {
        // The buffer already shows this memory.
    } else if (line > 0 && holds(line_sources_[line - 1], pan, newest, rows)) {
        // Most often the repeated scan line of a row.
        std::memcpy(out, out - width, width);
    } else {
        fetch_line(out, vga, pan >> 1, rows);
    }
    source = LineSource{true, rows.row_address, pan, vga.vram.generation()};
}

void ScanOut::advance_row_scan(int line, const LineSetup& setup, RowCounters& rows) {
    if (line == setup.line_compare) {
        // The split: from the next line the display restarts at address 0.
        rows = RowCounters{0, 0, 0, true};
        return;
    }
    if (setup.double_scan) {
        rows.double_phase ^= 1;
        if (rows.double_phase) return;  // the second copy of this scan line comes next
    }
    if (rows.row_scan < setup.max_scan_line) {
        ++rows.row_scan;
        return;
    }
    rows.row_scan = 0;
    rows.row_address = static_cast<uint16_t>(rows.row_address + setup.row_advance);
}

void ScanOut::hand_over(Picoseconds time, uint64_t number, FrameSink& sink) {
    frame_.number = number;
    frame_.time = time;
    frame_.palettes.resize(static_cast<size_t>(palette_count_));
    sink.on_frame(frame_);
}

void ScanOut::latch(const Vga& vga, uint64_t number) {
    latched_start_ = vga.crtc.start_address();
    refresh_count_ = number + 1;
}

}  // namespace emu
