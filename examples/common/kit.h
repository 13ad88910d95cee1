// A few helpers the examples share, so that each example's own file holds
// only its effect: a tiny font kept as text art (drawn with mx_put_pixel) and
// the line each example prints at its end. (The wait for the next refresh is
// the platform's pc_wait_vertical_retrace.)
//
// Everything here uses only display/mx.h and platform/platform.h, so it builds
// for DOS, Linux and the web like the examples themselves.
#pragma once

#include <stdint.h>

namespace kit {

// Glyphs are 3 pixels wide and 5 high; `scale` draws each as a scale x scale
// block, and the next character starts (3 + 1) * scale pixels to the right.
constexpr int16_t glyph_width = 3;
constexpr int16_t glyph_height = 5;
constexpr int16_t glyph_advance = glyph_width + 1;

// Draws `text` (capital letters, digits, space and . , : - / x ! ? ' ( ) =
// + %; small letters are drawn as capitals) with its top-left pixel at (x, y) of
// the area at `page`. Returns the x just past the last character.
int16_t draw_text(int16_t x, int16_t y, uint16_t page, const char* text, uint8_t colour,
                  int16_t scale);
// The same with blocks of width sx and height sy: for the modes whose pixels
// are taller or flatter than square.
int16_t draw_text(int16_t x, int16_t y, uint16_t page, const char* text, uint8_t colour,
                  int16_t sx, int16_t sy);
// The same, with a shadow of `shadow` one block down and to the right.
int16_t draw_shadowed(int16_t x, int16_t y, uint16_t page, const char* text, uint8_t colour,
                      uint8_t shadow, int16_t scale);
// Width in pixels of `text` drawn at `scale` (without the trailing gap).
int16_t text_width(const char* text, int16_t scale);

// sin(2 pi angle / 256) * 127, rounded: a whole turn in 256 steps, from a
// table computed by the compiler (no floating point at run time).
int16_t sine(uint8_t angle);
inline int16_t cosine(uint8_t angle) { return sine(static_cast<uint8_t>(angle + 64)); }

// Fills a rectangle of the area at `page` with one colour, pixel by pixel.
void fill_rect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t page, uint8_t colour);

// Formats n in decimal into `out` (at least 11 bytes) and returns `out`.
char* format_number(uint32_t n, char* out);
// Formats hundredths as "70.09" (two decimals) into `out`.
char* format_hundredths(uint32_t hundredths, char* out);
// Standard output: a text, a number.
void print(const char* text);
void print_number(uint32_t n);

}  // namespace kit
