// The examples' shared helpers: tiny font, filled rectangles and
// the program's closing line.
#include "examples/common/kit.h"

#include "display/mx.h"
#include "platform/platform.h"

namespace kit {
namespace {

// One glyph: its character and five rows of three dots, '#' set, '.' clear,
// the rows separated by spaces so that the art reads as a column of 3 x 5 cells.
struct Glyph {
    char character;
    const char* art;
};

// clang-format off
constexpr Glyph font[] = {
    {'A', ".#. #.# ### #.# #.#"}, {'B', "##. #.# ##. #.# ##."}, {'C', ".## #.. #.. #.. .##"},
    {'D', "##. #.# #.# #.# ##."}, {'E', "### #.. ##. #.. ###"}, {'F', "### #.. ##. #.. #.."},
    {'G', ".## #.. #.# #.# .##"}, {'H', "#.# #.# ### #.# #.#"}, {'I', "### .#. .#. .#. ###"},
    {'J', "..# ..# ..# #.# .#."}, {'K', "#.# #.# ##. #.# #.#"}, {'L', "#.. #.. #.. #.. ###"},
    {'M', "#.# ### ### #.# #.#"}, {'N', "##. #.# #.# #.# #.#"}, {'O', ".#. #.# #.# #.# .#."},
    {'P', "##. #.# ##. #.. #.."}, {'Q', ".#. #.# #.# ##. .##"}, {'R', "##. #.# ##. #.# #.#"},
    {'S', ".## #.. .#. ..# ##."}, {'T', "### .#. .#. .#. .#."}, {'U', "#.# #.# #.# #.# ###"},
    {'V', "#.# #.# #.# #.# .#."}, {'W', "#.# #.# ### ### #.#"}, {'X', "#.# #.# .#. #.# #.#"},
    {'Y', "#.# #.# .#. .#. .#."}, {'Z', "### ..# .#. #.. ###"},
    {'0', "### #.# #.# #.# ###"}, {'1', ".#. ##. .#. .#. ###"}, {'2', "##. ..# .#. #.. ###"},
    {'3', "##. ..# .#. ..# ##."}, {'4', "#.# #.# ### ..# ..#"}, {'5', "### #.. ##. ..# ##."},
    {'6', ".## #.. ### #.# ###"}, {'7', "### ..# .#. .#. .#."}, {'8', "### #.# ### #.# ###"},
    {'9', "### #.# ### ..# ##."},
    {'.', "... ... ... ... .#."}, {',', "... ... ... .#. #.."}, {':', "... .#. ... .#. ..."},
    {'-', "... ... ### ... ..."}, {'/', "..# ..# .#. #.. #.."}, {'!', ".#. .#. .#. ... .#."},
    {'?', "##. ..# .#. ... .#."}, {'\'', ".#. .#. ... ... ..."}, {'(', "..# .#. .#. .#. ..#"},
    {')', "#.. .#. .#. .#. #.."}, {'=', "... ### ... ### ..."}, {'+', "... .#. ### .#. ..."},
    {'%', "#.# ..# .#. #.. #.#"}, {'x', "... #.# .#. #.# ..."},
};
// clang-format on

// Sine by its Taylor series, evaluated once by the compiler.
constexpr double taylor_sine(double x) {
    double term = x, sum = x;
    for (int n = 1; n < 12; ++n) {
        // Each term is the previous one times -x^2 / ((2n)(2n + 1)), so eleven steps add the terms
        // up to x^23 without computing powers or factorials.
        term = -term * x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

struct SineTable {
    int8_t values[256];
    constexpr SineTable() : values() {
        constexpr double pi = 3.14159265358979323846;
        for (int i = 0; i < 256; ++i) {
            // The angle folded into -pi..pi, where the series converges fast.
            const double x = (i < 128 ? i : i - 256) * 2 * pi / 256;
            const double v = taylor_sine(x) * 127;
            // Rounds half away from zero; entry 64 gives sin(pi/2) * 127 = 127.
            values[i] = static_cast<int8_t>(v < 0 ? v - 0.5 : v + 0.5);
        }
    }
};
constexpr SineTable sine_table;

const char* glyph_art(char c) {
    // Small letters share the capitals' glyphs, except 'x', which has a glyph of its own.
    if (c >= 'a' && c <= 'z' && c != 'x') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& glyph : font) {
        if (glyph.character == c) return glyph.art;
    }
    return nullptr;  // a space, or a character the font lacks: left blank
}

void draw_glyph(int16_t x, int16_t y, uint16_t page, const char* art, uint8_t colour, int16_t sx,
                int16_t sy) {
    for (int16_t row = 0; row < glyph_height; ++row) {
        for (int16_t column = 0; column < glyph_width; ++column) {
            // Each art row is glyph_width characters plus a separating space, so row 2, column 1
            // is character 2 * 4 + 1 = 9.
            if (art[row * (glyph_width + 1) + column] != '#') continue;
            // A set dot becomes an sx by sy block at its scaled place.
            fill_rect(static_cast<int16_t>(x + column * sx), static_cast<int16_t>(y + row * sy), sx, sy,
                      page, colour);
        }
    }
}

}  // namespace

int16_t draw_text(int16_t x, int16_t y, uint16_t page, const char* text, uint8_t colour,
                  int16_t sx, int16_t sy) {
    for (; *text != 0; ++text) {
        if (const char* art = glyph_art(*text)) draw_glyph(x, y, page, art, colour, sx, sy);
        // The pen moves on for blanks too, so a space or an unknown character leaves a gap of one
        // advance.
        x = static_cast<int16_t>(x + glyph_advance * sx);
    }
    return x;
}

int16_t draw_text(int16_t x, int16_t y, uint16_t page, const char* text, uint8_t colour,
                  int16_t scale) {
    return draw_text(x, y, page, text, colour, scale, scale);
}

int16_t draw_shadowed(int16_t x, int16_t y, uint16_t page, const char* text, uint8_t colour,
                      uint8_t shadow, int16_t scale) {
    // The shadow goes first, so the text drawn after it covers it where they overlap.
    draw_text(static_cast<int16_t>(x + scale), static_cast<int16_t>(y + scale), page, text, shadow, scale);
    return draw_text(x, y, page, text, colour, scale);
}

int16_t text_width(const char* text, int16_t scale) {
    int16_t characters = 0;
    while (text[characters] != 0) ++characters;
    // The gap after the last character is dropped: "AB" at scale 2 is (2 * 4 - 1) * 2 = 14 pixels.
    return characters == 0 ? 0 : static_cast<int16_t>((characters * glyph_advance - 1) * scale);
}

int16_t sine(uint8_t angle) { return sine_table.values[angle]; }

// There is no clipping here: each pixel goes to mx_put_pixel at its place, and a zero or negative
// width or height draws nothing.
void fill_rect(int16_t x, int16_t y, int16_t width, int16_t height, uint16_t page, uint8_t colour) {
    for (int16_t row = 0; row < height; ++row) {
        for (int16_t column = 0; column < width; ++column) {
            mx_put_pixel(static_cast<uint16_t>(x + column), static_cast<uint16_t>(y + row), page, colour);
        }
    }
}

char* format_number(uint32_t n, char* out) {
    // Ten digits cover any uint32_t.
    char digits[11];
    int count = 0;
    // Digits come out least significant first; the do-while still writes one digit when n is 0.
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    // The digits are copied back reversed, then terminated.
    for (int i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    out[count] = 0;
    return out;
}

char* format_hundredths(uint32_t hundredths, char* out) {
    char* end = out;
    // The whole part is written first, then its end is found and the two decimals are appended:
    // 7009 gives "70" and then ".09".
    format_number(hundredths / 100, out);
    while (*end != 0) ++end;
    *end++ = '.';
    *end++ = static_cast<char>('0' + hundredths / 10 % 10);
    *end++ = static_cast<char>('0' + hundredths % 10);
    *end = 0;
    return out;
}

void print(const char* text) {
    uint16_t length = 0;
    while (text[length] != 0) ++length;
    // The length is counted by hand, so the text goes out in one call without its terminator.
    pc_write_stdout(text, length);
}

void print_number(uint32_t n) {
    // Eleven bytes hold ten digits and the terminator that format_number adds.
    char digits[11];
    print(format_number(n, digits));
}

}  // namespace kit
