// scroll: a map four screens large, glided over one pixel at a time.
//
// What it shows
// - A logical screen larger than the display: rows of 640 pixels (set with
//   mx_set_logical_width after the mode) and 400 rows fill 64,000 of the 65,536
//   bytes each plane has, four screens of 320 x 200.
// - Smooth scrolling: mx_set_start(x, y) shows the logical screen from pixel
//   (x, y). The CRT controller's start address moves in steps of 4 pixels (one
//   byte of each plane); the pel panning register shifts the picture by the
//   remaining 0-3. The call waits for the vertical retrace, so once a refresh
//   the view moves, without tearing.
// - Plane by plane: the map is drawn a column at a time. All pixels of a column
//   lie in one plane, so one mx_select_plane routes every byte of the column.
// - Reading pixels: the place names sit on shaded boxes. Each pixel under a
//   box is read with mx_get_pixel and written back as the darker copy of its
//   colour (the palette holds one 64 entries above), so the map shows through.
#include <stdint.h>

#include "display/mx.h"
#include "examples/common/kit.h"
#include "platform/platform.h"

namespace {

constexpr int16_t screen_width = 320;
constexpr int16_t world_width = 640, world_height = 400;
constexpr int land_colours = 12;        // 1-12: sea to snow by height
constexpr uint8_t shaded = 64;          // colour c + 64: c in shadow
constexpr uint8_t label_text = 200, label_edge = 201;
constexpr int shade_level = 255 - 26;   // mx_darken_palette: every component 26 less

PaletteBlock land, shadow;

// One colour per height band, from deep sea to snow.
void set_colours() {
    static const uint8_t bands[land_colours][3] = {
        {2, 5, 18},   {4, 10, 28},  {8, 20, 40},  {14, 34, 48}, {54, 50, 32}, {30, 48, 16},
        {20, 40, 12}, {12, 30, 10}, {7, 21, 8},   {32, 28, 20}, {42, 40, 38}, {60, 61, 63}};
    land.first = 1;
    land.count = land_colours;
    for (int i = 0; i < 3 * land_colours; ++i) land.colours[i] = bands[i / 3][i % 3];
    mx_put_palette(&land);
    mx_darken_palette(&land, &shadow, shade_level);   // the same colours, darker,
    mx_put_palette_at(&shadow, 1 + shaded);           // 64 entries further on
    mx_set_colour(label_text, 63, 60, 48);
    mx_set_colour(label_edge, 63, 46, 12);
}

// The height at (x, y): a sum of waves of several sizes, plus a little noise
// from a hash, which frays the edges of the bands as a printed map's are.
int height_at(int16_t x, int16_t y) {
    auto wave = [](int phase) { return static_cast<int>(kit::sine(static_cast<uint8_t>(phase))); };
    const int large = wave(x * 256 * 2 / world_width) + wave(y * 256 * 2 / world_height + 40);
    const int middle = wave((x * 3 + y * 4) * 256 / 500 + 10) + wave((x * 5 - y * 3) * 256 / 450);
    const int small = wave((x * 7 + y * 2) * 256 / 300) / 2 + wave((x - y * 6) * 256 / 260) / 2;
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    h ^= h >> 15;
    return large + middle + small + static_cast<int>(h % 25);
}

// Height to band: the sea takes the lower half, then beach, fields, forest,
// hills, rock and snow.
uint8_t colour_at(int16_t x, int16_t y) {
    static const int16_t tops[land_colours - 1] = {-160, -90, -30, 0, 20, 60, 110, 160, 220, 290, 340};
    const int height = height_at(x, y);
    int band = 0;
    while (band < land_colours - 1 && height >= tops[band]) ++band;
    return static_cast<uint8_t>(1 + band);
}

// The whole map, column by column, plane by plane.
void draw_map() {
    const uint16_t line_bytes = mx_state.line_bytes;
    for (int16_t x = 0; x < world_width; ++x) {
        mx_select_plane(static_cast<uint16_t>(x));   // map mask and read plane: x's plane
        for (int16_t y = 0; y < world_height; ++y) {
            pc_vram_write8(static_cast<uint16_t>(y * line_bytes + x / 4), colour_at(x, y));
        }
    }
}

// A translucent box: every pixel read back and replaced by its shaded copy.
void shade_box(int16_t x, int16_t y, int16_t width, int16_t height) {
    for (int16_t row = y; row < y + height; ++row) {
        for (int16_t column = x; column < x + width; ++column) {
            const uint16_t colour = mx_get_pixel(column, row, 0);
            if (colour < shaded) mx_put_pixel(column, row, 0, colour + shaded);
        }
    }
}

void label(int16_t x, int16_t y, const char* name) {
    const int16_t width = static_cast<int16_t>(kit::text_width(name, 2) + 12);
    shade_box(x, y, width, 20);
    kit::fill_rect(x, static_cast<int16_t>(y + 19), width, 1, 0, label_edge);
    kit::draw_text(static_cast<int16_t>(x + 6), static_cast<int16_t>(y + 5), 0, name, label_text, 2);
}

}  // namespace

int program_main() {
    mx_set_mode(0, screen_width);
    mx_set_logical_width(world_width, screen_width);   // widen the rows: 160 bytes each
    set_colours();
    draw_map();
    label(40, 30, "NORTH CAPE");
    label(380, 60, "THE LONG REEF");
    label(120, 250, "SANDY BAY");
    label(430, 330, "SOUTH ISLES");
    label(250, 170, "A MAP FOUR SCREENS LARGE");

    // The view glides along a closed curve; each refresh it moves by at most a
    // pixel or two, with x and y from the sine table in 1/256 steps.
    const int16_t reach_x = static_cast<int16_t>(mx_state.max_start_x / 2);
    const int16_t reach_y = static_cast<int16_t>((world_height - mx_state.screen_height) / 2);
    uint32_t step = 0;
    while (!pc_bios_key_waiting()) {
        const uint8_t a = static_cast<uint8_t>(step / 4), b = static_cast<uint8_t>(step * 3 / 8 + 64);
        const int16_t x = static_cast<int16_t>(reach_x + kit::sine(a) * reach_x / 127);
        const int16_t y = static_cast<int16_t>(reach_y + kit::sine(b) * reach_y / 127);
        mx_set_start(static_cast<uint16_t>(x), static_cast<uint16_t>(y));   // waits for the retrace
        ++step;
    }
    pc_bios_read_key();  // the key that ended it, out of the buffer
    mx_text_mode();
    kit::print("scroll: ");
    kit::print_number(step);
    kit::print(" refreshes gliding over a 640 x 400 map.\n");
    return 0;
}
