// The text-mode font is the console font's own drawing: the glyphs of the
// banner's characters match the bitmaps in the Debian package's PSF file.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "emu/text_font.h"

namespace {

// The PSF1 font's glyphs by code point (its Unicode table: 16-bit entries per
// glyph, FFFFh ending a glyph's entry, FFFEh starting a sequence).
struct PsfFont {
    std::vector<uint8_t> data;
    int height = 0;
    std::map<uint16_t, size_t> glyph_of;
    const uint8_t* glyph(uint16_t code) const {
        auto found = glyph_of.find(code);
        return found == glyph_of.end() ? nullptr : &data[4 + found->second * height];
    }
};

PsfFont read_psf1(const char* path) {
    PsfFont font;
    gzFile file = gzopen(path, "rb");
    if (!file) return font;
    uint8_t buffer[4096];
    for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) font.data.insert(font.data.end(), buffer, buffer + n);
    gzclose(file);
    if (font.data.size() < 4 || font.data[0] != 0x36 || font.data[1] != 0x04) return font;
    font.height = font.data[3];
    const size_t glyphs = (font.data[2] & 1) ? 512 : 256;
    size_t glyph = 0;
    bool sequence = false;
    for (size_t at = 4 + glyphs * font.height; at + 1 < font.data.size(); at += 2) {
        uint16_t code = static_cast<uint16_t>(font.data[at] | font.data[at + 1] << 8);
        if (code == 0xFFFF) {
            ++glyph;
            sequence = false;
        } else if (code == 0xFFFE) {
            sequence = true;
        } else if (!sequence) {
            font.glyph_of.emplace(code, glyph);
        }
    }
    return font;
}

TEST(EmuTextFont, TheBannersCharactersAreThePackagesGlyphs) {
    const PsfFont font = read_psf1(SCROLLER_TEXT_FONT_FILE);
    ASSERT_EQ(font.height, emu::kTextFontRows) << SCROLLER_TEXT_FONT_FILE;
    const std::string banner =
        "ZEVAZ invite you to the first RIDEDUR PC party"
        "**************** ZOREZEZI RUZUZ ORID *************************"
        "          See you in ZIZORAVU, 24-26th March!";
    int lit = 0;
    for (unsigned char c : banner) {
        const uint8_t* glyph = font.glyph(c);  // ASCII: the same code in Unicode and code page 437
        ASSERT_NE(glyph, nullptr) << c;
        for (int row = 0; row < emu::kTextFontRows; ++row) {
            EXPECT_EQ(emu::kTextFont[c][row], glyph[row]) << "'" << c << "' row " << row;
            lit += emu::kTextFont[c][row] != 0;
        }
    }
    EXPECT_GT(lit, 500);  // not a blank font compared with itself
}

// The line-drawing characters come from the same font: a horizontal line and
// a full block, drawn edge to edge.
TEST(EmuTextFont, LineDrawingCharactersAreThePackagesToo) {
    const PsfFont font = read_psf1(SCROLLER_TEXT_FONT_FILE);
    for (auto [character, code] : {std::pair<int, uint16_t>{0xC4, 0x2500}, {0xB3, 0x2502}, {0xDB, 0x2588}}) {
        const uint8_t* glyph = font.glyph(code);
        if (!glyph) continue;  // supplied by the second font of the design
        for (int row = 0; row < emu::kTextFontRows; ++row) EXPECT_EQ(emu::kTextFont[character][row], glyph[row]);
    }
    EXPECT_EQ(emu::kTextFont[0xDB][0], 0xFF);
    EXPECT_EQ(emu::kTextFont[0xDB][15], 0xFF);
}

}  // namespace
