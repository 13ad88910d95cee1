// The show's built-in data: the letter set, the bounce curve, the palette, the
// backdrop picture and the page script. All of it is constant and compiled in;
// the show reads no files.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "display/mx.h"

// ---------------------------------------------------------------------------
// Letters
// ---------------------------------------------------------------------------

constexpr int kGlyphCount = 35;
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 12;
constexpr int kGlyphBytes = 2 + kGlyphWidth * kGlyphHeight;  // 98, the same planar or linear

constexpr uint8_t kGlyphBackground = 0;
constexpr uint8_t kGlyphStroke = 38;   // dark red
constexpr uint8_t kGlyphAccent = 110;  // dark green

// Glyph numbers that the script and the frame loop name.
constexpr uint8_t kBlankGlyph = 0;     // all background: draws over a letter to erase it
constexpr uint8_t kUnusedGlyph = 32;   // the digit 5: in the set, never converted nor drawn

// One stored letter, byte for byte a LinearBitmap of 8x12.
struct GlyphSource {
    uint8_t width;
    uint8_t height;
    uint8_t pixels[kGlyphWidth * kGlyphHeight];
};
static_assert(sizeof(GlyphSource) == kGlyphBytes);

// The 35 letters one after another, indexed by glyph number.
extern const GlyphSource glyph_sources[kGlyphCount];

// Glyph k of glyph_sources in the display layer's linear form.
inline const LinearBitmap* glyph_source(int k) {
    return reinterpret_cast<const LinearBitmap*>(&glyph_sources[k]);
}

// The glyph number that shows a character of the script, or -1 when the set
// has none (J, K, Q, digits other than 2, 4, 5, 6, other signs, space).
constexpr int glyph_for_char(char c) {
    switch (c) {
        case 'A': return 1;   case 'B': return 2;   case 'C': return 3;
        case 'D': return 4;   case 'E': return 5;   case 'F': return 6;
        case 'G': return 7;   case 'H': return 8;   case 'I': return 9;
        case 'L': return 10;  case 'M': return 11;  case 'N': return 12;
        case 'O': return 13;  case 'P': return 14;  case 'R': return 15;
        case 'S': return 16;  case 'T': return 17;  case 'U': return 18;
        case 'V': return 19;  case 'W': return 20;  case 'X': return 21;
        case 'Y': return 22;  case 'Z': return 23;  case '.': return 24;
        case ',': return 25;  case ';': return 26;  case '-': return 27;
        case ')': return 28;  case '!': return 29;  case '2': return 30;
        case '4': return 31;  case '5': return 32;  case '6': return 33;
        case '\'': return 34;
        default: return -1;
    }
}

// ---------------------------------------------------------------------------
// Bounce curve
// ---------------------------------------------------------------------------

constexpr int kBouncePhases = 31;  // phases 0-30
// Video-memory row of a letter's top row at each phase: from the top (65) down
// to the lowest point (189) at phase 15 and back up.
extern const int16_t bounce_curve[kBouncePhases];

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

constexpr int kPaletteColours = 256;
constexpr int kPaletteBytes = 3 * kPaletteColours;
// 256 colours, red, green, blue, six bits each, in index order.
extern const uint8_t (&palette_table)[kPaletteBytes];

// ---------------------------------------------------------------------------
// Backdrop
// ---------------------------------------------------------------------------

constexpr int kBackdropWidth = 320;
constexpr int kBackdropHeight = 64;
// Palette indices, row by row from the top.
extern const uint8_t (&backdrop_image)[kBackdropWidth * kBackdropHeight];

// The same picture as the program stores it: runs of one colour (format in
// show/assets/runs.h) over the picture's own list of colours, the indices of
// its legend: black, the top line, the ring's 9 yellows, the lettering's 23
// coppers.
constexpr int kBackdropColourCount = 34;
extern const uint8_t (&backdrop_colours)[kBackdropColourCount];
extern const uint8_t* const backdrop_runs;
extern const uint16_t backdrop_run_bytes;

// ---------------------------------------------------------------------------
// Page script
// ---------------------------------------------------------------------------

constexpr int kMaxPageLetters = 48;
constexpr int kScriptPageCount = 13;

// One letter of a page: the column passed to mx_put_bitmap and the glyph drawn.
struct LetterPlacement {
    int16_t x;
    uint8_t glyph;
};

// One page: where the viewport starts and its last position, and the letters
// from left to right (the draw and erase order).
struct ScriptPage {
    int16_t scroll_start;
    int16_t page_end;
    int16_t letter_count;
    const LetterPlacement* letters;
};

extern const ScriptPage script_pages[kScriptPageCount];
