// panel: a status panel slides up over a scrolling landscape, hides and pops back.
//
// What it shows
// - The split screen: from a chosen screen row down, the CRT controller starts
//   again at video offset 0 (its line compare register). mx_set_split_screen
//   puts that area at the start of video memory and moves the scrollable area
//   past it, so the panel stays put while the landscape above it scrolls.
// - mx_adjust_split_screen moves the row where the panel begins (never above
//   the row it was set up at: only that many rows of memory lie before the
//   scrollable area), mx_hide_split_screen hides it and mx_show_split_screen
//   brings it back at its set-up row. They work in modes 0-4.
// - A logical screen wider than the display: mx_set_mode(0, 640) makes each
//   row 640 pixels long, and mx_set_start(x, 0) shows it from pixel x, moving
//   one pixel at a time (pel panning does the part of x below 4).
// - The cost of waiting: mx_set_start and each split-screen call wait for a
//   vertical retrace. A frame that slides the panel calls both, so it takes two
//   refreshes, and the landscape moves two pixels then to keep its speed.
#include <stdint.h>

#include "display/mx.h"
#include "examples/common/kit.h"
#include "platform/platform.h"

namespace {

constexpr int16_t screen_width = 320;
constexpr int16_t screen_height = 200;
constexpr int16_t world_width = 640;
constexpr int16_t panel_row = 136;                 // the panel's top when fully shown
constexpr int16_t panel_height = screen_height - panel_row;
constexpr int refresh_rate = 70;                   // mode 0 shows 70.09 pictures a second

// Colours: a 32-step sky, then the sun, two mountain ranges, ground, stars, panel.
constexpr uint8_t sky = 64, sun = 100, far_hills = 101, near_hills = 102, ground = 103,
                  star = 104, panel_face = 110, panel_light = 111, panel_dark = 112,
                  panel_text = 113, panel_shadow = 114, lamp_off = 115, lamp_on = 116;

void set_colours() {
    for (int i = 0; i < 32; ++i) {   // night blue at the top to a warm glow at the horizon
        mx_set_colour(sky + i, 4 + i * 50 / 31, 3 + i * 18 / 31, 18 + i * 6 / 31);
    }
    mx_set_colour(sun, 63, 58, 36);
    mx_set_colour(far_hills, 30, 14, 30);
    mx_set_colour(near_hills, 14, 6, 18);
    mx_set_colour(ground, 6, 3, 9);
    mx_set_colour(star, 50, 52, 63);
    mx_set_colour(panel_face, 12, 14, 18);
    mx_set_colour(panel_light, 30, 34, 40);
    mx_set_colour(panel_dark, 4, 5, 7);
    mx_set_colour(panel_text, 56, 60, 63);
    mx_set_colour(panel_shadow, 2, 2, 3);
    mx_set_colour(lamp_off, 14, 8, 4);
    mx_set_colour(lamp_on, 63, 44, 8);
}

// Ridge heights from two sine waves whose periods divide the world's width.
int16_t ridge(int16_t x, int16_t base, int16_t height, uint8_t phase) {
    const int16_t a = kit::sine(static_cast<uint8_t>(x * 256 / world_width * 3 + phase));
    const int16_t b = kit::sine(static_cast<uint8_t>(x * 256 / world_width * 7 + phase * 3));
    return static_cast<int16_t>(base - (a * height + b * height / 3) / 127);
}

// A scattering of stars: a pixel is one when a hash of its place says so.
bool is_star(int16_t x, int16_t y) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return (h >> 8) % 160 == 0;
}

// The landscape, drawn column by column into the scrollable area: every pixel
// of a column lies in the same plane, so the column's colours go straight
// into video memory after one mx_select_plane.
void draw_landscape() {
    const uint16_t page = mx_state.main_page_offset;
    for (int16_t x = 0; x < world_width; ++x) {
        mx_select_plane(x);
        const int16_t far_top = ridge(x, 120, 26, 40), near_top = ridge(x, 158, 18, 150);
        for (int16_t y = 0; y < screen_height; ++y) {
            const int16_t dx = x - 470, dy = y - 104;
            uint8_t colour = static_cast<uint8_t>(sky + y * 32 / 150 > sky + 31 ? sky + 31 : sky + y * 32 / 150);
            if (dx * dx + dy * dy < 22 * 22) colour = sun;
            if (y < 80 && is_star(x, y)) colour = star;
            if (y >= far_top) colour = far_hills;
            if (y >= near_top) colour = near_hills;
            if (y >= 180) colour = ground;
            pc_vram_write8(static_cast<uint16_t>(page + y * mx_state.line_bytes + x / 4), colour);
        }
    }
}

// A bevelled panel at offset 0, where the split area always lies.
void draw_panel() {
    const uint16_t page = mx_state.split_page_offset;
    kit::fill_rect(0, 0, screen_width, panel_height, page, panel_face);
    kit::fill_rect(0, 0, screen_width, 2, page, panel_light);
    kit::fill_rect(0, panel_height - 2, screen_width, 2, page, panel_dark);
    kit::draw_shadowed(10, 8, page, "SPLIT SCREEN PANEL", panel_text, panel_shadow, 2);
    kit::draw_shadowed(10, 26, page, "THE LANDSCAPE SCROLLS ABOVE IT.", panel_text, panel_shadow, 1);
    kit::draw_shadowed(10, 34, page, "IT NEVER MOVES WITH THE SCROLL.", panel_text, panel_shadow, 1);
}

// The panel's lamps: one lit per 8 rows of the panel now shown.
void draw_lamps() {
    const int16_t lit = static_cast<int16_t>(mx_state.split_height / 8);
    for (int16_t i = 0; i < panel_height / 8; ++i) {
        kit::fill_rect(10 + i * 12, 48, 8, 6, mx_state.split_page_offset, i < lit ? lamp_on : lamp_off);
    }
}

// The landscape's next start x: back and forth across the extra width.
int16_t x = 0, direction = 1;
void scroll(int16_t pixels) {
    for (int16_t i = 0; i < pixels; ++i) {
        if (x + direction < 0 || x + direction > mx_state.max_start_x) direction = static_cast<int16_t>(-direction);
        x = static_cast<int16_t>(x + direction);
    }
    mx_set_start(static_cast<uint16_t>(x), 0);   // waits for the retrace
}

// Slides the panel's top to `target` two rows a frame, scrolling meanwhile.
void slide_to(int16_t target) {
    int16_t row = static_cast<int16_t>(screen_height - mx_state.split_height);
    while (row != target && !pc_bios_key_waiting()) {
        row = static_cast<int16_t>(row < target ? row + 2 : row - 2);
        mx_adjust_split_screen(row);            // waits for a retrace too
        draw_lamps();
        scroll(2);                              // two refreshes went by: two pixels
    }
}

// Scrolls for `seconds`, or until a key.
void hold(int seconds) {
    for (int i = 0; i < seconds * refresh_rate && !pc_bios_key_waiting(); ++i) scroll(1);
}

}  // namespace

int program_main() {
    mx_set_mode(0, world_width);
    set_colours();
    mx_set_split_screen(panel_row);   // the panel's memory: rows 0-63 at offset 0
    mx_hide_split_screen();           // start with it out of sight
    draw_panel();
    draw_lamps();
    draw_landscape();
    int shows = 0;
    while (!pc_bios_key_waiting()) {
        hold(1);
        slide_to(panel_row);          // up from the bottom edge
        hold(2);
        slide_to(screen_height);      // down again: at the last row it is hidden
        hold(1);
        mx_show_split_screen();       // back at once, at its set-up row
        draw_lamps();
        hold(2);
        mx_hide_split_screen();       // and gone
        draw_lamps();
        ++shows;
    }
    pc_bios_read_key();  // the key that ended it, out of the buffer
    mx_text_mode();
    kit::print("panel: the split screen slid in and out ");
    kit::print_number(static_cast<uint32_t>(shows));
    kit::print(" times over a 640-pixel landscape.\n");
    return 0;
}
