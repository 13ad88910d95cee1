// The show's built-in data: letter set, bounce curve, palette and backdrop.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "show/assets/assets.h"
#include "show/assets/runs.h"

// In the program a colour missing from a picture's list stops the compilation;
// packed at run time, as the tests below do, it is a failure.
uint8_t colour_not_in_run_list() {
    ADD_FAILURE() << "a pixel's colour is not in the run list";
    return 0;
}

namespace {

// ---------------------------------------------------------------------------
// Letters
// ---------------------------------------------------------------------------

uint8_t glyph_pixel(int glyph, int x, int y) { return glyph_sources[glyph].pixels[y * 8 + x]; }

// Rows (and columns) of a glyph that hold any non-background pixel.
std::set<int> inked_rows(int glyph) {
    std::set<int> rows;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            if (glyph_pixel(glyph, x, y) != 0) rows.insert(y);
    return rows;
}
std::set<int> inked_columns(int glyph) {
    std::set<int> columns;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            if (glyph_pixel(glyph, x, y) != 0) columns.insert(x);
    return columns;
}
std::set<int> range(int first, int last) {
    std::set<int> s;
    for (int i = first; i <= last; ++i) s.insert(i);
    return s;
}

TEST(ShowGlyphs, AreLinearBitmapsOf8x12StoredBackToBack) {
    static_assert(sizeof glyph_sources == 35 * 98);
    const auto* bytes = reinterpret_cast<const uint8_t*>(glyph_sources);
    for (int k = 0; k < kGlyphCount; ++k) {
        EXPECT_EQ(bytes[k * 98 + 0], 8) << "glyph " << k;
        EXPECT_EQ(bytes[k * 98 + 1], 12) << "glyph " << k;
        EXPECT_EQ(glyph_source(k), reinterpret_cast<const LinearBitmap*>(bytes + k * 98));
    }
}

TEST(ShowGlyphs, UseOnlyBackgroundStrokeAndAccentColours) {
    for (int k = 0; k < kGlyphCount; ++k)
        for (int i = 0; i < 96; ++i) {
            const uint8_t c = glyph_sources[k].pixels[i];
            EXPECT_TRUE(c == 0 || c == 38 || c == 110) << "glyph " << k << " pixel " << i;
        }
}

TEST(ShowGlyphs, BlankGlyphIsAllBackgroundAndEveryOtherHasStrokes) {
    EXPECT_TRUE(inked_rows(0).empty());
    for (int k = 1; k < kGlyphCount; ++k) {
        const auto& p = glyph_sources[k].pixels;
        EXPECT_NE(std::find(p, p + 96, 38), p + 96) << "glyph " << k << " has no stroke";
    }
}

TEST(ShowGlyphs, AccentsAreOnExactlyABCDEFHIPRTX) {
    const std::set<int> accented = {1, 2, 3, 4, 5, 6, 8, 9, 14, 15, 17, 21};
    for (int k = 0; k < kGlyphCount; ++k) {
        const auto& p = glyph_sources[k].pixels;
        const bool has_accent = std::find(p, p + 96, 110) != p + 96;
        EXPECT_EQ(has_accent, accented.count(k) == 1) << "glyph " << k;
    }
}

TEST(ShowGlyphs, PunctuationSitsWhereTextPutsIt) {
    EXPECT_EQ(inked_rows(24), range(8, 9));    // full stop
    EXPECT_EQ(inked_rows(25), range(8, 11));   // comma
    EXPECT_EQ(inked_rows(27), range(5, 6));    // hyphen
    EXPECT_EQ(inked_columns(27), range(1, 6));
    EXPECT_EQ(inked_rows(34), range(0, 3));    // apostrophe
}

// Capitals and digits stand on rows 0-9, the full stop's rows, and use all
// eight columns; only E, F and I leave the last column blank (E, F: the
// page-10 "DONE..." sets its full stop 7 columns after the E).
TEST(ShowGlyphs, LettersAndDigitsFillTheirCell) {
    const char* shown = " ABCDEFGHILMNOPRSTUVWXYZ.,;-)!2456'";
    for (int k = 1; k < kGlyphCount; ++k) {
        if ((k >= 24 && k <= 29) || k == 34) continue;  // punctuation
        const char c = shown[k];
        EXPECT_EQ(inked_rows(k), range(0, 9)) << c;
        const int first = c == 'I' ? 1 : 0;
        const int last = c == 'E' || c == 'F' || c == 'I' ? 6 : 7;
        EXPECT_EQ(inked_columns(k), range(first, last)) << c;
    }
}

// Letters are drawn whole cells, left to right: a neighbour set closer than 8
// columns paints its blank columns over the letter before it, so that letter
// must leave those columns empty.
TEST(ShowGlyphs, NoLetterReachesUnderItsRightNeighbour) {
    for (int p = 0; p < kScriptPageCount; ++p) {
        const ScriptPage& page = script_pages[p];
        for (int i = 0; i + 1 < page.letter_count; ++i) {
            const int gap = page.letters[i + 1].x - page.letters[i].x;
            for (int column : inked_columns(page.letters[i].glyph))
                EXPECT_LT(column, gap) << "page " << p + 1 << ", letter " << i;
        }
    }
}

TEST(ShowGlyphs, CharactersMapToTheirGlyphNumbers) {
    const char* by_index = " ABCDEFGHILMNOPRSTUVWXYZ.,;-)!2456'";
    for (int k = 1; k < kGlyphCount; ++k) EXPECT_EQ(glyph_for_char(by_index[k]), k) << by_index[k];
    for (char c : {'J', 'K', 'Q', '0', '1', '3', '7', '8', '9', ' ', 'a', '?', '('})
        EXPECT_EQ(glyph_for_char(c), -1) << c;
}

// ---------------------------------------------------------------------------
// Bounce curve
// ---------------------------------------------------------------------------

TEST(ShowBounceCurve, FallsToItsLowestRowAtPhase15AndMirrors) {
    const int16_t falling[16] = {65, 66, 68, 71, 75, 80, 86, 93, 101, 110, 121, 132, 144, 157, 171, 189};
    for (int k = 0; k <= 15; ++k) EXPECT_EQ(bounce_curve[k], falling[k]) << "phase " << k;
    for (int k = 0; k <= 30; ++k) EXPECT_EQ(bounce_curve[k], bounce_curve[30 - k]) << "phase " << k;
}

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

struct Entry {
    int index, r, g, b;
};

void expect_entry(const Entry& e) {
    EXPECT_EQ(palette_table[3 * e.index + 0], e.r) << "colour " << e.index;
    EXPECT_EQ(palette_table[3 * e.index + 1], e.g) << "colour " << e.index;
    EXPECT_EQ(palette_table[3 * e.index + 2], e.b) << "colour " << e.index;
}

TEST(ShowPalette, EntriesThePicturesShowHaveTheirExactValues) {
    const Entry shown[] = {
        {0, 0, 0, 0},       {38, 44, 0, 0},     {71, 63, 61, 0},    {72, 57, 54, 0},
        {73, 51, 49, 0},    {74, 45, 43, 0},    {75, 39, 39, 0},    {76, 33, 33, 0},
        {77, 28, 27, 0},    {78, 22, 21, 0},    {79, 16, 16, 0},    {110, 1, 19, 0},
        {178, 63, 39, 63},  {201, 63, 41, 28},  {202, 63, 39, 24},  {203, 60, 37, 23},
        {204, 58, 35, 22},  {205, 55, 34, 21},  {206, 52, 32, 20},  {207, 50, 31, 19},
        {208, 47, 30, 18},  {209, 45, 28, 17},  {210, 42, 26, 16},  {211, 40, 25, 15},
        {212, 39, 24, 14},  {213, 36, 23, 13},  {214, 34, 22, 12},  {215, 32, 20, 11},
        {216, 29, 19, 10},  {217, 27, 18, 9},   {218, 23, 16, 8},   {219, 21, 15, 7},
        {220, 18, 14, 6},   {221, 16, 12, 6},   {222, 14, 11, 5},   {223, 10, 8, 3},
    };
    for (const Entry& e : shown) expect_entry(e);
}

TEST(ShowPalette, RampsRunBetweenTheirNamedColours) {
    const Entry ends[] = {
        {1, 0, 0, 42},      {6, 42, 21, 0},     {7, 42, 42, 42},    {8, 21, 21, 21},
        {14, 63, 63, 21},   {15, 63, 63, 63},   {16, 59, 59, 59},   {31, 8, 8, 8},
        {32, 63, 0, 0},     {47, 16, 0, 0},     {48, 63, 54, 54},   {55, 63, 0, 0},
        {56, 63, 42, 23},   {63, 39, 19, 0},    {64, 63, 63, 54},   {80, 52, 63, 23},
        {87, 24, 39, 0},    {88, 54, 63, 54},   {95, 0, 63, 0},     {111, 1, 16, 0},
        {112, 54, 63, 63},  {127, 0, 16, 16},   {128, 23, 47, 63},  {135, 0, 23, 39},
        {136, 54, 54, 63},  {143, 0, 1, 63},    {144, 0, 0, 63},    {159, 0, 0, 16},
        {160, 60, 54, 63},  {175, 10, 0, 16},   {176, 63, 54, 63},  {191, 16, 0, 16},
        {192, 63, 58, 55},  {224, 0, 0, 0},     {231, 0, 0, 0},     {232, 49, 10, 10},
        {236, 49, 49, 10},  {240, 10, 49, 12},  {244, 10, 42, 49},  {247, 11, 10, 49},
        {251, 49, 10, 43},  {254, 49, 10, 10},  {255, 63, 63, 63},
    };
    for (const Entry& e : ends) expect_entry(e);
}

TEST(ShowPalette, ComponentsAreSixBitAndTheFadedRangePeaksAt63) {
    int largest = 0;
    for (int i = 0; i < 3 * 255; ++i) largest = std::max<int>(largest, palette_table[i]);
    EXPECT_EQ(largest, 63);
    for (int i = 0; i < 768; ++i) EXPECT_LE(palette_table[i], 63) << "byte " << i;
}

// ---------------------------------------------------------------------------
// Backdrop
// ---------------------------------------------------------------------------

uint8_t backdrop(int x, int y) { return backdrop_image[y * 320 + x]; }

struct Box {
    int left = 320, right = -1, top = 64, bottom = -1;
};

Box bounds_of(bool (*is_member)(uint8_t)) {
    Box box;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 320; ++x)
            if (is_member(backdrop(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

bool is_copper(uint8_t c) { return c >= 201 && c <= 223; }
bool is_ring(uint8_t c) { return c >= 71 && c <= 79; }

TEST(ShowBackdrop, TopLineThenBlackRows) {
    for (int x = 0; x < 320; ++x) {
        EXPECT_EQ(backdrop(x, 0), 178) << "x " << x;
        for (int y = 1; y <= 4; ++y) EXPECT_EQ(backdrop(x, y), 0) << x << "," << y;
    }
}

TEST(ShowBackdrop, UsesOnlyBlackRingTopLineAndCopperIndices) {
    for (int i = 0; i < 320 * 64; ++i) {
        const uint8_t c = backdrop_image[i];
        EXPECT_TRUE(c == 0 || c == 178 || is_ring(c) || is_copper(c)) << "pixel " << i << ": " << int(c);
    }
    for (int i = 320; i < 320 * 64; ++i) EXPECT_NE(backdrop_image[i], 178) << "pixel " << i;
}

// The legend's indices and no other, each of them shown somewhere: a shade the
// art never reaches is as much a fault as one outside the ramps.
TEST(ShowBackdrop, UsesEveryIndexOfItsLegendAndNoOther) {
    std::set<int> legend = {0, 178};
    for (int c = 71; c <= 79; ++c) legend.insert(c);
    for (int c = 201; c <= 223; ++c) legend.insert(c);
    const std::set<int> used(backdrop_image, backdrop_image + 320 * 64);
    EXPECT_EQ(used, legend);
}

TEST(ShowBackdrop, LetteringSpansTheWidthAndTheRingFloatsAboveItsMiddle) {
    const Box lettering = bounds_of(is_copper);
    EXPECT_EQ(lettering.left, 1);
    EXPECT_EQ(lettering.right, 318);
    EXPECT_EQ(lettering.top, 7);
    EXPECT_EQ(lettering.bottom, 63);
    const Box ring = bounds_of(is_ring);
    EXPECT_EQ(ring.left, 111);
    EXPECT_EQ(ring.right, 199);
    EXPECT_EQ(ring.top, 5);
    EXPECT_EQ(ring.bottom, 19);
}

TEST(ShowBackdrop, LetteringIsShadedLighterAtTheTop) {
    // Average copper index over the upper and the lower third of the lettering.
    double upper = 0, lower = 0;
    int n_upper = 0, n_lower = 0;
    for (int y = 7; y < 64; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t c = backdrop(x, y);
            if (!is_copper(c)) continue;
            if (y < 26) upper += c, ++n_upper;
            if (y >= 45) lower += c, ++n_lower;
        }
    ASSERT_GT(n_upper, 0);
    ASSERT_GT(n_lower, 0);
    EXPECT_LT(upper / n_upper + 4, lower / n_lower);  // lower index: lighter copper
}

// ---------------------------------------------------------------------------
// Pictures stored as runs
// ---------------------------------------------------------------------------

// Expands `size` bytes of runs over `colours`; fails the test if a run reads
// past the end.
std::vector<uint8_t> expand_runs(const uint8_t* runs, int size, const uint8_t* colours, int colour_count) {
    std::vector<uint8_t> pixels;
    const uint8_t* at = runs;
    while (at < runs + size) {
        const Run run = read_run(at);
        EXPECT_LT(run.colour_code, colour_count);
        if (run.colour_code >= colour_count) break;
        pixels.insert(pixels.end(), run.length, colours[run.colour_code]);
    }
    EXPECT_EQ(at, runs + size) << "the last run reads past the end";
    return pixels;
}

// Around the lengths where a run changes form: 6 and 7 (one byte or two), 262
// and 263 (the longest run, then a split), and runs of the last colour code.
TEST(ShowRuns, PackAndExpandBackToTheSamePixelsAtEveryLengthBoundary) {
    uint8_t colours[kMostRunColours] = {0, 9, 200};
    colours[kMostRunColours - 1] = 255;  // the largest colour code: the token's top values
    struct Case {
        uint8_t colour;
        int length;
        int bytes;  // what the run takes packed
    } const cases[] = {
        {0, 1, 1},   {9, 6, 1},   {0, 7, 2},   {200, 8, 2},  {9, 262, 2},
        {0, 263, 3}, {255, 1, 1}, {9, 524, 4}, {255, 600, 6}, {0, 2, 1},
    };
    std::vector<uint8_t> pixels;
    int expected_bytes = 0;
    for (const Case& c : cases) {
        pixels.insert(pixels.end(), c.length, c.colour);
        expected_bytes += c.bytes;
    }
    const int count = static_cast<int>(pixels.size());
    const int size = pack_runs(pixels.data(), count, colours, kMostRunColours, nullptr);
    EXPECT_EQ(size, expected_bytes);
    std::vector<uint8_t> packed(size + 1, 0xEE);
    EXPECT_EQ(pack_runs(pixels.data(), count, colours, kMostRunColours, packed.data()), size);
    EXPECT_EQ(packed[size], 0xEE) << "packing wrote past its size";
    EXPECT_EQ(expand_runs(packed.data(), size, colours, kMostRunColours), pixels);
}

TEST(ShowRuns, BackdropRunsExpandToThePictureOverItsLegend) {
    const std::vector<uint8_t> picture(backdrop_image, backdrop_image + 320 * 64);
    EXPECT_EQ(expand_runs(backdrop_runs, backdrop_run_bytes, backdrop_colours, kBackdropColourCount), picture);
    // What storing it as runs is for: well under half the picture's own size.
    EXPECT_LT(backdrop_run_bytes, 320 * 64 / 2);
}

}  // namespace
