// The font the emulated BIOS loads for its text mode: the 256 characters of
// code page 437, eight dots wide and sixteen rows high, one byte a row (bit 7
// the leftmost dot).
//
// The bitmaps are generated at build time (tools/make_text_font) from the
// "Fixed" 8x16 console fonts of Debian's console-setup-linux package: Uni2 for
// the Latin letters and the line-drawing characters, FullGreek, of the same
// design, for the symbols and blocks that Uni2 lacks. No PC's ROM font is used.
#pragma once

#include <cstdint>

namespace emu {

inline constexpr int kTextFontCharacters = 256;
inline constexpr int kTextFontRows = 16;

extern const uint8_t kTextFont[kTextFontCharacters][kTextFontRows];

}  // namespace emu
