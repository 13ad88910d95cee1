// hello: a program of its own on mx. A ringed ball bounces over the screen in
// 320x200 (mode 0), drawn on the hidden one of two pages and shown by a page
// flip each frame, its rings cycling through the palette; a key ends it after
// the frame under way, and back in text mode it prints one line.
#include <stdint.h>

#include "display/mx.h"
#include "platform/platform.h"

namespace {

constexpr int16_t kScreenWidth = 320;
constexpr int16_t kScreenHeight = 200;
constexpr int kSize = 32;           // the ball's bitmap: a multiple of 4 wide
constexpr int kMargin = 4;          // black edge: erases the ball of two frames ago (2 steps)
constexpr int kRings = 16;          // ring colours 1-16, cycled
constexpr uint8_t kFirstRing = 1;

// A 2-byte header and kSize * kSize pixels, as LinearBitmap and PlanarBitmap lay them out.
struct BallPixels {
    uint8_t width = kSize;
    uint8_t height = kSize;
    uint8_t pixels[kSize * kSize];
};
BallPixels linear;
BallPixels planar;
uint8_t rings[3 * kRings];

// Rings of colours 1-16 inside the margin; outside the circle colour 0.
void make_ball() {
    constexpr int kCentre = kSize / 2;
    constexpr int kRadius = kCentre - kMargin;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int dx = 2 * (x - kCentre) + 1, dy = 2 * (y - kCentre) + 1;
            const int distance2 = (dx * dx + dy * dy) / 4;
            uint8_t colour = 0;
            if (distance2 < kRadius * kRadius) colour = kFirstRing + (distance2 * kRings) / (kRadius * kRadius);
            linear.pixels[y * kSize + x] = colour;
        }
    }
    mx_linear_to_planar(reinterpret_cast<const LinearBitmap*>(&linear), reinterpret_cast<PlanarBitmap*>(&planar));
}

// A ramp from dark blue to white and back, six bits a component.
void make_rings() {
    for (int i = 0; i < kRings; ++i) {
        const int level = i < kRings / 2 ? i : kRings - 1 - i;
        rings[3 * i] = static_cast<uint8_t>(level * 9);
        rings[3 * i + 1] = static_cast<uint8_t>(level * 9);
        rings[3 * i + 2] = static_cast<uint8_t>(20 + level * 5);
    }
}

// Colours one at a time, without waiting for a retrace: the page flip has
// just waited for one, and a palette write that waits again would halve the rate.
void show_rings() {
    for (int i = 0; i < kRings; ++i) {
        mx_set_colour(kFirstRing + i, rings[3 * i], rings[3 * i + 1], rings[3 * i + 2]);
    }
}

void write_number(uint32_t n) {
    char digits[10];
    int at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    pc_write_stdout(digits + at, static_cast<uint16_t>(sizeof digits - at));
}

void write_text(const char* text) {
    uint16_t length = 0;
    while (text[length] != 0) ++length;
    pc_write_stdout(text, length);
}

}  // namespace

int program_main() {
    make_ball();
    make_rings();
    mx_set_mode(0, kScreenWidth);
    mx_set_double_buffer(kScreenHeight);
    int16_t x = 40, y = 30, step_x = 2, step_y = 1;
    uint32_t frames = 0;
    do {
        mx_put_bitmap(x, y, mx_state.hidden_page_offset, reinterpret_cast<const PlanarBitmap*>(&planar));
        mx_page_flip(0, 0);
        mx_rotate_raw_palette(rings, 0, kRings);
        show_rings();
        ++frames;
        if (x + step_x < 0 || x + step_x > kScreenWidth - kSize) step_x = -step_x;
        if (y + step_y < 0 || y + step_y > kScreenHeight - kSize) step_y = -step_y;
        x += step_x;
        y += step_y;
    } while (!pc_bios_key_waiting());
    pc_bios_read_key();  // take the key out of the buffer: DOS's prompt never sees it
    mx_text_mode();
    write_text("Hello from mx: frames shown: ");
    write_number(frames);
    write_text(".\n");
    return 0;
}
