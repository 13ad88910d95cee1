// modes: a tour of mx's twelve modes, each one's size and refresh rate on screen.
//
// What it shows
// - mx_set_mode(mode, width) for modes 0-11: the BIOS mode 13h with chain-4
//   off, then a dot clock and CRT controller values from mode_table.
// - What a mode's registers mean. Everything written on screen is worked out
//   from the record, not typed in: the dot clock from the miscellaneous output
//   register, the dots of a line from the horizontal total (CRTC 00h, in
//   characters of 8 dots, plus 5), the lines of a refresh from the vertical
//   total (CRTC 06h with bits 8 and 9 in the overflow register 07h, plus 2),
//   the rows shown from the vertical display end (12h, likewise) divided by the
//   scan lines of a row (09h). The refresh rate is clock / (dots x lines).
// - Drawing a column at a time: every pixel of a column lies in one plane, so
//   after mx_select_plane(x) its bytes go straight into video memory.
// - Waiting for refreshes: each mode stays on screen for 3 seconds, counted in
//   its own vertical retraces, so the tour keeps time in every mode.
#include <stdint.h>

#include "display/mx.h"
#include "examples/common/kit.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t misc_clock_bits = 0x0C;           // port 3C2h bits 2-3: which dot clock
constexpr uint8_t misc_clock_28mhz = 0x04;
constexpr uint32_t clock_25mhz_khz = 25175, clock_28mhz_khz = 28322;
constexpr int dots_per_character = 8;
constexpr uint8_t crtc_horizontal_total = 0x00, crtc_vertical_total = 0x06, crtc_overflow = 0x07,
                  crtc_max_scan_line = 0x09, crtc_display_end = 0x12;
constexpr int seconds_per_mode = 3;

// Our colours: a 48-step background ramp, grid, frame, text and its shadow.
constexpr uint8_t bios_hues = 32, hue_count = 24;   // the BIOS's default colours 32-55
constexpr uint8_t ramp = 64, grid = 200, frame = 201, text = 202, text_shadow = 203, note = 204;

// A CRTC register as the mode leaves it: the record's value, or the one the
// BIOS mode 13h set when the record does not name the register.
uint8_t crtc(const ModeRecord& record, uint8_t index) {
    for (int i = 0; i < record.crtc_count; ++i) {
        if (record.crtc_pairs[i].index == index) return record.crtc_pairs[i].value;
    }
    switch (index) {
        case crtc_horizontal_total: return 0x5F;
        case crtc_vertical_total: return 0xBF;
        case crtc_overflow: return 0x1F;
        case crtc_max_scan_line: return 0x41;
        default: return 0x8F;   // crtc_display_end
    }
}

// A 10-bit vertical value: 8 bits in its register, bit 8 and bit 9 in 07h.
uint16_t vertical(const ModeRecord& record, uint8_t index, int bit8_at, int bit9_at) {
    const uint8_t overflow = crtc(record, crtc_overflow);
    return static_cast<uint16_t>(crtc(record, index) | ((overflow >> bit8_at) & 1) << 8 |
                                 ((overflow >> bit9_at) & 1) << 9);
}

struct Timing {
    uint32_t clock_khz;
    uint16_t line_dots, frame_lines, rows;
    uint32_t hundredths_hz;
};

Timing timing_of(const ModeRecord& r) {
    Timing t;
    t.clock_khz = (r.misc_output & misc_clock_bits) == misc_clock_28mhz ? clock_28mhz_khz : clock_25mhz_khz;
    t.line_dots = static_cast<uint16_t>((crtc(r, crtc_horizontal_total) + 5) * dots_per_character);
    t.frame_lines = static_cast<uint16_t>(vertical(r, crtc_vertical_total, 0, 5) + 2);
    const uint16_t shown_lines = static_cast<uint16_t>(vertical(r, crtc_display_end, 1, 6) + 1);
    t.rows = static_cast<uint16_t>(shown_lines / ((crtc(r, crtc_max_scan_line) & 0x1F) + 1));
    const uint32_t dots = static_cast<uint32_t>(t.line_dots) * t.frame_lines;
    t.hundredths_hz = (t.clock_khz * 100000 + dots / 2) / dots;   // rounded
    return t;
}

void set_colours(int mode) {
    for (int i = 0; i < 48; ++i) {   // each mode its own hue, dark at the top, brighter below
        const int hue = mode * 21;
        mx_set_colour(ramp + i, 4 + i * (hue % 40) / 70, 4 + i * 14 / 47, 10 + i * (40 - hue % 30) / 70);
    }
    mx_set_colour(grid, 20, 24, 34);
    mx_set_colour(frame, 63, 63, 63);
    mx_set_colour(text, 63, 58, 30);
    mx_set_colour(text_shadow, 2, 2, 6);
    mx_set_colour(note, 44, 54, 63);
}

// The background: a ramp from top to bottom, a grid every 40 pixels, a band of
// the 24 bright hues the BIOS puts at colours 32-55 when it sets mode 13h, and
// a one-pixel frame on the outermost rows and columns, which proves the size.
void draw_background(int16_t width, int16_t rows) {
    const uint16_t line_bytes = mx_state.line_bytes;
    const int16_t band_top = static_cast<int16_t>(rows - rows / 8), band_bottom = static_cast<int16_t>(rows - 8);
    for (int16_t x = 0; x < width; ++x) {
        mx_select_plane(static_cast<uint16_t>(x));
        for (int16_t y = 0; y < rows; ++y) {
            uint8_t colour = static_cast<uint8_t>(ramp + y * 48 / rows);
            if (x % 40 == 0 || y % 40 == 0) colour = grid;
            if (y >= band_top && y < band_bottom && x >= 8 && x < width - 8) {
                colour = static_cast<uint8_t>(bios_hues + (x - 8) * hue_count / (width - 16));
            }
            if (x == 0 || y == 0 || x == width - 1 || y == rows - 1) colour = frame;
            pc_vram_write8(static_cast<uint16_t>(y * line_bytes + x / 4), colour);
        }
    }
}

// A line of text centred across the screen, in blocks of sx by sy pixels.
void centred(int16_t width, int16_t y, const char* line, uint8_t colour, int16_t sx, int16_t sy) {
    const int16_t x = static_cast<int16_t>((width - kit::text_width(line, sx)) / 2);
    kit::draw_text(static_cast<int16_t>(x + sx / 2 + 1), static_cast<int16_t>(y + sy / 2 + 1), 0, line, text_shadow, sx, sy);
    kit::draw_text(x, y, 0, line, colour, sx, sy);
}

// Appends `tail` to the text at `out`; returns the new end.
char* append(char* out, const char* tail) {
    while (*out != 0) ++out;
    while (*tail != 0) *out++ = *tail++;
    *out = 0;
    return out;
}

// Appends n in decimal; returns the new end.
char* append_number(char* out, uint32_t n) {
    char digits[12];
    return append(out, kit::format_number(n, digits));
}

// One mode: set it, draw it, describe it, and hold it for a few seconds.
bool show_mode(int mode) {
    const ModeRecord& record = mode_table[mode];
    const Timing t = timing_of(record);
    mx_set_mode(static_cast<int16_t>(mode), 0);   // a width of 0: the screen's own
    set_colours(mode);
    const int16_t width = mx_state.screen_width, rows = static_cast<int16_t>(t.rows);
    draw_background(width, rows);
    // Pixels of the 400 and more rows modes are half as tall: double the text's height.
    const int16_t sx = static_cast<int16_t>(width / 160), sy = static_cast<int16_t>(rows >= 350 ? 2 * sx : sx);
    char line[48] = "MODE ";
    append_number(line, static_cast<uint32_t>(mode));
    centred(width, static_cast<int16_t>(rows / 2 - 16 * sy), line, text, static_cast<int16_t>(3 * sx), static_cast<int16_t>(3 * sy));
    line[0] = 0;
    append_number(append(append_number(line, static_cast<uint32_t>(width)), " X "), t.rows);
    centred(width, static_cast<int16_t>(rows / 2 + 2 * sy), line, text, sx, sy);
    line[0] = 0;
    char rate[12];
    append(append(line, kit::format_hundredths(t.hundredths_hz, rate)), " HZ");
    centred(width, static_cast<int16_t>(rows / 2 + 10 * sy), line, text, sx, sy);
    line[0] = 0;
    append(append_number(append(append_number(line, t.frame_lines), " LINES OF "), t.line_dots), " DOTS AT ");
    append(append(line, kit::format_hundredths(t.clock_khz / 10, rate)), " MHZ");
    centred(width, static_cast<int16_t>(rows / 2 + 20 * sy), line, note, 1, sy / sx);
    if (t.rows != static_cast<uint16_t>(record.height)) {
        centred(width, static_cast<int16_t>(rows / 2 + 28 * sy), "EVERY ROW SHOWN ON TWO SCAN LINES", note, 1, sy / sx);
    }
    const uint32_t refreshes = t.hundredths_hz * seconds_per_mode / 100;
    for (uint32_t i = 0; i < refreshes; ++i) {
        if (pc_bios_key_waiting()) return false;
        pc_wait_vertical_retrace();
    }
    return true;
}

}  // namespace

int program_main() {
    int shown = 0;
    for (int mode = 0; show_mode(mode); mode = (mode + 1) % mode_count) ++shown;
    pc_bios_read_key();  // the key that ended it, out of the buffer
    mx_text_mode();
    kit::print("modes: ");
    kit::print_number(static_cast<uint32_t>(shown + 1));
    kit::print(" of the 12 modes shown, each with its size and refresh rate.\n");
    return 0;
}
