/*
 * Draws into an RGB image kept as three bytes per pixel, row after row. fill clips its rectangle
 * once and writes whole runs; outlines are four one-pixel fills. text and image go dot by dot
 * through put, which drops anything outside.
 */
#include "host/canvas.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "emu/text_font.h"

namespace host {

// Text reads one font row per glyph row, so the two heights must agree.
static_assert(kGlyphHeight == emu::kTextFontRows);

Canvas::Canvas(int width, int height, Rgb background) {
    image_.width = width;
    image_.height = height;
    image_.rgb.resize(static_cast<size_t>(width) * height * 3);
    fill(0, 0, width, height, background);
}

void Canvas::fill(int x, int y, int w, int h, Rgb colour) {
    // With x = -5 and w = 10 on a picture 100 wide, columns 0 to 4 are filled; a rectangle wholly
    // outside fills nothing.
    const int left = std::max(x, 0), right = std::min(x + w, image_.width);
    for (int row = std::max(y, 0); row < std::min(y + h, image_.height); ++row) {
        uint8_t* p = &image_.rgb[(static_cast<size_t>(row) * image_.width + left) * 3];
        for (int column = left; column < right; ++column, p += 3) {
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
}

void Canvas::outline(int x, int y, int w, int h, Rgb colour) {
    if (w <= 0 || h <= 0) return;
    fill(x, y, w, 1, colour);
    fill(x, y + h - 1, w, 1, colour);
    fill(x, y, 1, h, colour);
    fill(x + w - 1, y, 1, h, colour);
}

int Canvas::text(int x, int y, const std::string& line, Rgb colour) {
    for (unsigned char c : line) {
        for (int row = 0; row < kGlyphHeight; ++row) {
            // Bit 7 is the leftmost dot.
            const uint8_t bits = emu::kTextFont[c][row];
            for (int dot = 0; dot < kGlyphWidth; ++dot) {
                if (bits & (0x80 >> dot)) put(x + dot, y + row, colour);
            }
        }
        x += kGlyphWidth;
    }
    return x;
}

void Canvas::image(int x, int y, const emu::RgbImage& picture, int scale_x) {
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width * scale_x; ++column) {
            // With scale_x 2, columns 0 and 1 both show source pixel 0.
            const uint8_t* p = &picture.rgb[(static_cast<size_t>(row) * picture.width + column / scale_x) * 3];
            put(x + column, y + row, Rgb{p[0], p[1], p[2]});
        }
    }
}

std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    // Longer output is cut at 255 characters.
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

}  // namespace host
