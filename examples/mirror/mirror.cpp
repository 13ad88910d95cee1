// mirror: a lighthouse at sunset and its reflection rippling in the sea.
//
// What it shows
// - Pictures kept as text: the lighthouse and the boat are drawn below as rows
//   of letters, one letter a colour. The program turns them into a bitmap of
//   palette indices (LinearBitmap: row after row) and mx_linear_to_planar sorts
//   that into the order the planar draws want (PlanarBitmap: all the pixels of
//   plane 0, then plane 1, ...). mx_put_masked_bitmap draws them; colour 0 is
//   left out, so the sky shows around them.
// - Reading the screen back: every refresh, each row of the water is made from
//   a row of the picture above it. mx_get_bitmap reads the row (in two halves:
//   a bitmap is at most 255 pixels wide), mx_planar_to_linear puts its pixels
//   back in order, the program shifts them sideways by a ripple and swaps each
//   colour for its darker water copy, and mx_linear_to_planar and
//   mx_put_bitmap draw the result. The boat and the blinking lamp are reflected
//   because the water is read from the screen as it is.
// - An off-screen copy: the scene is drawn a second time past the visible
//   screen (from mx_state.free_offset), and the boat's old place is restored
//   from there with mx_get_bitmap and mx_put_bitmap.
// - The water's colours are the scene's, darkened by mx_darken_palette and
//   written 128 entries further on with mx_put_palette_at.
#include <stdint.h>

#include "display/mx.h"
#include "examples/common/kit.h"
#include "platform/platform.h"

namespace {

constexpr int16_t screen_width = 320;
constexpr int16_t horizon = 120;          // rows 0-119: the scene; 120-199: the sea
constexpr int16_t sea_rows = 80;
constexpr int16_t half = screen_width / 2;  // a row is read and drawn in two halves
constexpr uint8_t water = 128;            // colour c + 128: c reflected in the water

// Colours: 1-40 the sky from top to horizon, then the scene's own.
constexpr uint8_t sky = 1, sky_colours = 40, sun = 41, hills = 45, rock = 46, rock_dark = 47,
                  wall = 48, wall_shade = 49, red = 50, red_shade = 51, dark = 52, lamp = 53,
                  sail = 54, hull = 55, hull_shade = 56, star = 57, last_colour = 57;

// The art: one letter a pixel, '.' for none (colour 0, left out by the masked draw).
struct Key {
    char letter;
    uint8_t colour;
};
constexpr Key art_keys[] = {{'W', wall}, {'D', wall_shade}, {'R', red}, {'r', red_shade}, {'K', dark},
                            {'Y', lamp}, {'S', sail}, {'B', hull}, {'b', hull_shade}};

constexpr int lighthouse_width = 20, lighthouse_height = 34;
const char* const lighthouse_art[lighthouse_height] = {
    "........KKKK........", ".......KKKKKK.......", "......KKKKKKKK......", ".....KKKKKKKKKK.....",
    "......KYYYYYYK......", "......KYYYYYYK......", "......KYYYYYYK......", ".....KKKKKKKKKK.....",
    "....KKKKKKKKKKKK....", "......WWWWWWDD......", "......WWWWWWDD......", "......RRRRRRrr......",
    "......RRRRRRrr......", "......RRRRRRrr......", "......WWWWWWDD......", ".....WWWWWWWWDD.....",
    ".....WWWWWWWWDD.....", ".....RRRRRRRRrr.....", ".....RRRRRRRRrr.....", ".....RRRRRRRRrr.....",
    ".....WWWWWKWWDD.....", ".....WWWWWKWWDD.....", ".....WWWWWWWWDD.....", "....WWWWWWWWWWDD....",
    "....RRRRRRRRRRrr....", "....RRRRRRRRRRrr....", "....RRRRRRRRRRrr....", "....WWWWWWWWWWDD....",
    "....WWWWWWWWWWDD....", "...WWWWWWKKWWWWDD...", "...WWWWWWKKWWWWDD...", "...WWWWWWKKWWWWDD...",
    "...WWWWWWWWWWWWDD...", "...WWWWWWWWWWWWDD..."};

constexpr int boat_width = 24, boat_height = 14;
const char* const boat_art[boat_height] = {
    "...........K............", "...........KS...........", "...........KSS..........",
    "..........SKSSS.........", ".........SSKSSSS........", "........SSSKSSSSS.......",
    ".......SSSSKSSSSSS......", "......SSSSSKSSSSSSS.....", ".....SSSSSSKSSSSSSSS....",
    "...........K............", "BBBBBBBBBBBBBBBBBBBBBBBB", ".BBBBBBBBBBBBBBBBBBBBBB.",
    "..bbbbbbbbbbbbbbbbbbbb..", "...bbbbbbbbbbbbbbbbbb..."};

// Bitmaps: a 2-byte header and the pixels, as LinearBitmap and PlanarBitmap lay them out.
template <int Bytes>
struct Bitmap {
    uint8_t header[2];
    uint8_t pixels[Bytes];
    LinearBitmap* linear() { return reinterpret_cast<LinearBitmap*>(this); }
    PlanarBitmap* planar() { return reinterpret_cast<PlanarBitmap*>(this); }
};
constexpr int scale = 2;   // the lighthouse is drawn twice its art's size
Bitmap<lighthouse_width * scale * lighthouse_height * scale> lighthouse, scratch;
Bitmap<boat_width * boat_height> boat, boat_patch;
Bitmap<half> row_planar, row_linear;
uint8_t scene_row[screen_width];
PaletteBlock scene, reflected;

uint8_t colour_of(char letter) {
    for (const Key& key : art_keys) {
        if (key.letter == letter) return key.colour;
    }
    return 0;
}

// Text art to a planar bitmap, each letter a `size` x `size` block of pixels.
template <int Bytes>
void convert(const char* const* art, int width, int height, int size, Bitmap<Bytes>& out) {
    scratch.header[0] = static_cast<uint8_t>(width * size);
    scratch.header[1] = static_cast<uint8_t>(height * size);
    for (int y = 0; y < height * size; ++y) {
        for (int x = 0; x < width * size; ++x) scratch.pixels[y * width * size + x] = colour_of(art[y / size][x / size]);
    }
    mx_linear_to_planar(scratch.linear(), out.planar());
}

void set_colours() {
    scene.first = 1;
    scene.count = last_colour;
    auto set = [](uint8_t index, int r, int g, int b) {
        scene.colours[3 * (index - 1)] = static_cast<uint8_t>(r);
        scene.colours[3 * (index - 1) + 1] = static_cast<uint8_t>(g);
        scene.colours[3 * (index - 1) + 2] = static_cast<uint8_t>(b);
    };
    for (int i = 0; i < sky_colours; ++i) {   // indigo overhead to a glowing horizon
        set(static_cast<uint8_t>(sky + i), 6 + i * 56 / 39, 4 + i * 26 / 39, 22 + (i < 20 ? i / 2 : 10 - (i - 20) / 2));
    }
    for (int i = 0; i < 4; ++i) set(static_cast<uint8_t>(sun + i), 63, 40 + i * 6, 16 + i * 10);
    set(hills, 22, 12, 26), set(rock, 20, 14, 18), set(rock_dark, 11, 8, 12);
    set(wall, 60, 56, 50), set(wall_shade, 38, 30, 34), set(red, 54, 12, 10), set(red_shade, 34, 8, 10);
    set(dark, 10, 8, 12), set(lamp, 63, 60, 36), set(sail, 63, 52, 40), set(hull, 30, 14, 10);
    set(hull_shade, 16, 8, 8), set(star, 56, 56, 63);
    mx_put_palette(&scene);
    // The sea's copy: every component 14 darker, written from index 129 on.
    mx_darken_palette(&scene, &reflected, 255 - 14);
    mx_put_palette_at(&reflected, 1 + water);
}

// Sky, sun, a far headland, stars and the rocky island, into the area at `page`.
void draw_scene(uint16_t page) {
    for (int16_t y = 0; y < horizon; ++y) {
        for (int16_t x = 0; x < screen_width; ++x) {
            uint8_t colour = static_cast<uint8_t>(sky + y * sky_colours / horizon);
            const int16_t dx = x - 230, dy = y - horizon;
            const int32_t d2 = dx * dx + dy * dy;
            if (d2 < 30 * 30) colour = static_cast<uint8_t>(sun + (d2 < 18 * 18 ? 3 : d2 < 24 * 24 ? 2 : d2 < 27 * 27 ? 1 : 0));
            if (y < 40 && (x * 97 + y * 57) % 263 == 0) colour = star;
            if (x > 270 && y > horizon - 2 - (x - 270) / 3 + kit::sine(static_cast<uint8_t>(x * 9)) / 60) colour = hills;
            const int16_t island = static_cast<int16_t>(horizon - 12 + (x - 80) * (x - 80) / 120);
            if (x > 40 && x < 125 && y >= island) colour = (x + y) % 3 == 0 ? rock_dark : rock;
            mx_put_pixel(x, y, page, colour);
        }
    }
    mx_put_masked_bitmap(62, horizon - 12 - lighthouse_height * scale, page, lighthouse.planar());
}

// Row j of the sea: a row from above the horizon (further up as j grows, a
// little squeezed), shifted by a ripple that grows towards the viewer, in the
// water's colours.
void reflect_row(int16_t j, uint32_t time) {
    const int16_t source = static_cast<int16_t>(horizon - 1 - j * 3 / 2);
    for (int16_t h = 0; h < 2; ++h) {
        mx_get_bitmap(h * half, source, half / 4, 1, 0, row_planar.planar());
        mx_planar_to_linear(row_planar.planar(), row_linear.linear());
        for (int16_t x = 0; x < half; ++x) scene_row[h * half + x] = row_linear.pixels[x];
    }
    const int16_t ripple = static_cast<int16_t>(kit::sine(static_cast<uint8_t>(j * 11 + time * 5)) * (1 + j / 12) / 127);
    for (int16_t h = 0; h < 2; ++h) {
        for (int16_t x = 0; x < half; ++x) {
            int16_t from = static_cast<int16_t>(h * half + x + ripple);
            from = from < 0 ? 0 : from >= screen_width ? screen_width - 1 : from;
            row_linear.pixels[x] = static_cast<uint8_t>(scene_row[from] + water);
        }
        row_linear.header[0] = half;
        row_linear.header[1] = 1;
        mx_linear_to_planar(row_linear.linear(), row_planar.planar());
        mx_put_bitmap(h * half, horizon + j, 0, row_planar.planar());
    }
}

}  // namespace

int program_main() {
    mx_set_mode(0, screen_width);
    set_colours();
    convert(lighthouse_art, lighthouse_width, lighthouse_height, scale, lighthouse);
    convert(boat_art, boat_width, boat_height, 1, boat);
    const uint16_t copy = mx_state.free_offset;   // past the screen: never shown
    draw_scene(copy);
    draw_scene(0);
    const int16_t boat_y = horizon - boat_height + 3;
    int16_t boat_x = 150;
    uint32_t time = 0;
    while (!pc_bios_key_waiting()) {
        pc_wait_vertical_retrace();
        if (time % 3 == 0) {   // the boat drifts a pixel every third refresh
            mx_get_bitmap(boat_x, boat_y, boat_width / 4, boat_height, copy, boat_patch.planar());
            mx_put_bitmap(boat_x, boat_y, 0, boat_patch.planar());
            boat_x = static_cast<int16_t>(boat_x >= screen_width - boat_width ? 0 : boat_x + 1);
            mx_put_masked_bitmap(boat_x, boat_y, 0, boat.planar());
        }
        const int16_t glow = kit::sine(static_cast<uint8_t>(time * 4));   // the lamp pulses
        mx_set_colour(lamp, 63, 48 + glow / 12, 20 + glow / 8);
        mx_set_colour(lamp + water, 49, 34 + glow / 12, 6 + glow / 8);
        for (int16_t j = 0; j < sea_rows; ++j) reflect_row(j, time);
        ++time;
    }
    pc_bios_read_key();  // the key that ended it, out of the buffer
    mx_text_mode();
    kit::print("mirror: the sea reflected the lighthouse ");
    kit::print_number(time);
    kit::print(" times, a row at a time.\n");
    return 0;
}
