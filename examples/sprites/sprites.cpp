// sprites: eight shaded balls bounce over a tiled floor, drawn without a flicker.
//
// What it shows
// - Double buffering: mx_set_double_buffer lays out two pages; each frame is
//   drawn on the hidden one (mx_state.hidden_page_offset) and mx_page_flip shows
//   it at the next vertical retrace, so the beam never catches a half-drawn frame.
// - Masked bitmaps: mx_put_masked_bitmap leaves the bytes of colour 0 unwritten,
//   so the round balls sit on the background instead of in black squares.
// - Save-under: before a ball is drawn, mx_get_bitmap copies the background
//   beneath it; on that page's next turn (two frames later) the copy is put
//   back with mx_put_bitmap, last ball first, which erases the balls exactly.
// - The clip rectangle as the program's bounds: mx_set_clip_rect stores the
//   arena, and the balls bounce off mx_state.clip_left/right/top/bottom. (The
//   draws themselves never clip: keeping bitmaps inside is the program's job.)
#include <stdint.h>

#include "display/mx.h"
#include "examples/common/kit.h"
#include "platform/platform.h"

namespace {

constexpr int16_t screen_width = 320;
constexpr int16_t screen_height = 200;
constexpr int ball_size = 24;     // a multiple of 4, as mx_linear_to_planar asks
constexpr int ball_count = 8;
constexpr int shades = 8;         // colours per ball, dark rim to highlight
constexpr uint8_t first_ball_colour = 32;
constexpr int tile_size = 32;
constexpr uint8_t first_tile_colour = 16;  // 16-19: the floor's four greys
constexpr uint8_t title_colour = 24, title_shadow = 25, frame_colour = 26;
constexpr int fraction = 16;      // positions and speeds in sixteenths of a pixel
constexpr int gravity = 3;        // sixteenths of a pixel per frame, per frame

// A bitmap's two header bytes and its pixels, laid out as LinearBitmap and
// PlanarBitmap are; one type serves both, converted with mx_linear_to_planar.
template <int Width, int Height>
struct Picture {
    uint8_t width = Width;    // plane_row_bytes (width / 4) once planar
    uint8_t height = Height;
    uint8_t pixels[Width * Height];
    const LinearBitmap* linear() const { return reinterpret_cast<const LinearBitmap*>(this); }
    const PlanarBitmap* planar() const { return reinterpret_cast<const PlanarBitmap*>(this); }
    PlanarBitmap* planar() { return reinterpret_cast<PlanarBitmap*>(this); }
};
using Ball = Picture<ball_size, ball_size>;

Ball balls[ball_count];                 // planar, ready to draw
Ball saved[2][ball_count];              // the background under each ball, per page
struct Spot {
    uint16_t x, y;
    bool used;
};
Spot drawn_at[2][ball_count];           // where each ball was drawn, per page
Picture<tile_size, tile_size> tile;     // planar floor tile

struct Mover {
    int x, y, dx, dy;                   // in sixteenths of a pixel
};
Mover movers[ball_count];

// Integer square root: the largest r with r * r <= n.
int isqrt(int n) {
    int r = 0;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// A sphere lit from the upper left: per pixel the normal's height nz follows
// from x and y, and the light's dot product picks one of the ball's shades.
void make_ball(Ball& ball, uint8_t first_colour) {
    Ball linear;
    constexpr int radius = ball_size;   // in half pixels
    for (int y = 0; y < ball_size; ++y) {
        for (int x = 0; x < ball_size; ++x) {
            const int dx = 2 * x + 1 - ball_size, dy = 2 * y + 1 - ball_size;
            const int rest = radius * radius - dx * dx - dy * dy;
            uint8_t colour = 0;         // outside the circle: left unwritten
            if (rest > 0) {
                const int nz = isqrt(rest);
                const int light = (-5 * dx - 6 * dy + 6 * nz) * shades / (10 * radius);
                colour = static_cast<uint8_t>(first_colour + (light < 0 ? 0 : light >= shades ? shades - 1 : light));
            }
            linear.pixels[y * ball_size + x] = colour;
        }
    }
    mx_linear_to_planar(linear.linear(), ball.planar());
}

// A bevelled floor tile: light top and left edges, dark bottom and right ones.
void make_tile() {
    Picture<tile_size, tile_size> linear;
    for (int y = 0; y < tile_size; ++y) {
        for (int x = 0; x < tile_size; ++x) {
            int shade = 1;                                        // the face
            if (x == 0 || y == 0) shade = 2;                      // lit edges
            if (x == tile_size - 1 || y == tile_size - 1) shade = 0;  // shadowed edges
            if ((x * 7 + y * 13) % 29 == 0 && shade == 1) shade = 3;  // a speck of grit
            linear.pixels[y * tile_size + x] = static_cast<uint8_t>(first_tile_colour + shade);
        }
    }
    mx_linear_to_planar(linear.linear(), tile.planar());
}

// Six-bit colours: the floor's slate greys, the title, and per ball a ramp from
// a dark tone of its hue through the hue to nearly white.
void set_colours() {
    static const uint8_t floor[4][3] = {{8, 10, 14}, {14, 17, 22}, {20, 24, 30}, {17, 20, 26}};
    for (int i = 0; i < 4; ++i) mx_set_colour(first_tile_colour + i, floor[i][0], floor[i][1], floor[i][2]);
    mx_set_colour(title_colour, 63, 56, 30);
    mx_set_colour(title_shadow, 4, 5, 8);
    mx_set_colour(frame_colour, 40, 44, 52);
    static const uint8_t hues[ball_count][3] = {{63, 12, 10}, {63, 36, 4},  {60, 56, 8},  {14, 54, 18},
                                                {8, 52, 58},  {16, 26, 63}, {42, 18, 60}, {63, 24, 44}};
    for (int b = 0; b < ball_count; ++b) {
        for (int s = 0; s < shades; ++s) {
            const int white = s > 5 ? (s - 5) * 18 : 0;       // the highlight blends to white
            uint8_t rgb[3];
            for (int c = 0; c < 3; ++c) {
                const int tone = hues[b][c] * (s + 2) / (shades - 2);
                const int mixed = (tone > hues[b][c] ? hues[b][c] : tone) + white;
                rgb[c] = static_cast<uint8_t>(mixed > 63 ? 63 : mixed);
            }
            mx_set_colour(first_ball_colour + b * shades + s, rgb[0], rgb[1], rgb[2]);
        }
    }
}

// The same background on both pages: tiles, a frame around the arena, the title.
void draw_background(uint16_t page) {
    for (int16_t y = 0; y < screen_height; y += tile_size) {
        for (int16_t x = 0; x < screen_width; x += tile_size) mx_put_bitmap(x, y, page, tile.planar());
    }
    const DisplayState& s = mx_state;
    kit::fill_rect(s.clip_left - 2, s.clip_top - 2, s.clip_right - s.clip_left + 5, 2, page, frame_colour);
    kit::fill_rect(s.clip_left - 2, s.clip_bottom + 1, s.clip_right - s.clip_left + 5, 2, page, frame_colour);
    kit::fill_rect(s.clip_left - 2, s.clip_top, 2, s.clip_bottom - s.clip_top + 1, page, frame_colour);
    kit::fill_rect(s.clip_right + 1, s.clip_top, 2, s.clip_bottom - s.clip_top + 1, page, frame_colour);
    const char* title = "MASKED SPRITES ON TWO PAGES";
    kit::draw_shadowed((screen_width - kit::text_width(title, 2)) / 2, 4, page, title, title_colour, title_shadow, 2);
}

// Moves a ball one frame: gravity, then a bounce off each side of the clip
// rectangle, the ball kept wholly inside it.
void move(Mover& m) {
    const DisplayState& s = mx_state;
    const int left = s.clip_left * fraction, top = s.clip_top * fraction;
    const int right = (s.clip_right + 1 - ball_size) * fraction;
    const int bottom = (s.clip_bottom + 1 - ball_size) * fraction;
    m.dy += gravity;
    m.x += m.dx;
    m.y += m.dy;
    if (m.x < left) { m.x = 2 * left - m.x; m.dx = -m.dx; }
    if (m.x > right) { m.x = 2 * right - m.x; m.dx = -m.dx; }
    if (m.y < top) { m.y = 2 * top - m.y; m.dy = -m.dy; }
    if (m.y > bottom) { m.y = 2 * bottom - m.y; m.dy = -m.dy; }
}

// One frame on the hidden page: erase the balls drawn there two frames ago by
// putting back what was under them (last ball first, since balls overlap),
// then save what lies under each ball's new place and draw it there.
void draw_frame() {
    const uint16_t page = mx_state.hidden_page_offset;
    Spot* spots = drawn_at[mx_state.visible_page ^ 1];
    Ball* under = saved[mx_state.visible_page ^ 1];
    for (int b = ball_count - 1; b >= 0; --b) {
        if (spots[b].used) mx_put_bitmap(spots[b].x, spots[b].y, page, under[b].planar());
    }
    for (int b = 0; b < ball_count; ++b) {
        move(movers[b]);
        spots[b] = {static_cast<uint16_t>(movers[b].x / fraction), static_cast<uint16_t>(movers[b].y / fraction), true};
        mx_get_bitmap(spots[b].x, spots[b].y, ball_size / 4, ball_size, page, under[b].planar());
        mx_put_masked_bitmap(spots[b].x, spots[b].y, page, balls[b].planar());
    }
}

}  // namespace

int program_main() {
    mx_set_mode(0, screen_width);
    mx_set_double_buffer(screen_height);   // two pages of 320 x 200
    mx_set_clip_rect(8, 22, screen_width - 9, screen_height - 9);
    set_colours();
    make_tile();
    for (int b = 0; b < ball_count; ++b) {
        make_ball(balls[b], static_cast<uint8_t>(first_ball_colour + b * shades));
        movers[b] = {(20 + b * 34) * fraction, (30 + (b * 37) % 90) * fraction,
                     (b % 2 ? 19 : -23) + b * 3, -(b * 5) % 17};
    }
    draw_background(mx_state.visible_page_offset);
    draw_background(mx_state.hidden_page_offset);

    uint32_t frames = 0;
    while (!pc_bios_key_waiting()) {
        draw_frame();
        mx_page_flip(0, 0);   // show the finished page; waits for the retrace
        ++frames;
    }
    pc_bios_read_key();  // the key that ended it, out of the buffer
    mx_text_mode();
    kit::print("sprites: ");
    kit::print_number(frames);
    kit::print(" frames of 8 masked sprites on two pages.\n");
    return 0;
}
