// A picture drawn by the inspector: filled rectangles, outlines, single
// pixels, other pictures and text in the emulated PC's own 8x16 font.
// Drawing outside the picture is clipped.
#pragma once

#include <cstdint>
#include <string>

#include "emu/frame.h"

namespace host {

struct Rgb {
    uint8_t r, g, b;
};

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

class Canvas {
public:
    Canvas(int width, int height, Rgb background);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    void put(int x, int y, Rgb colour) {
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
        uint8_t* p = &image_.rgb[(static_cast<size_t>(y) * image_.width + x) * 3];
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
    }
    void fill(int x, int y, int w, int h, Rgb colour);
    // A one-pixel outline just inside the rectangle.
    void outline(int x, int y, int w, int h, Rgb colour);
    // One line of text at (x, y), its top left corner; returns the x after it.
    int text(int x, int y, const std::string& line, Rgb colour);
    // `picture` with each pixel `scale_x` dots wide.
    void image(int x, int y, const emu::RgbImage& picture, int scale_x);

    emu::RgbImage take() { return std::move(image_); }

private:
    emu::RgbImage image_;
};

// printf into a string (up to 255 characters).
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
