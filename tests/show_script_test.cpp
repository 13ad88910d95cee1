// The page script: every page's letters, positions, phase slots and end values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "show/assets/assets.h"
#include "show/show.h"

namespace {

// Spacing that differs from the default: the distance from the letter at index `before` back to
// the letter before it.
struct HandSetGap {
    int before;  // letter index (spaces not counted) after the gap
    int gap;
};

// What one page of script_pages must hold. letters counts only non-space characters. In page 1, 48
// letters with 10 spaces give 320 + 10*15 + 37*9 = 803 for last_x.
struct PageCase {
    const char* text;
    int letters;
    int scroll_start;
    int last_x;
    int page_end;
    int first_advancing;  // the first letter whose erase advances its counter
    std::vector<HandSetGap> hand_set;
};

// Indexed like script_pages: kPages[p] describes script_pages[p].
const PageCase kPages[13] = {
    {"ZEVAZ ARE PROUD INVITING YOU TO THE FIRST RIDEDUR PC PARTY", 48, 8, 803, 812, 23, {}},
    {"ZUZUVU WILL BE HELD IN ZIZORAVU ON THE 24-26TH MARCH", 43, 0, 761, 770, 18, {{16, 24}}},
    {"PUBLIC ACCESS TO THE PARTY PLACE ONLY ON THE MORNINGS", 44, 0, 761, 770, 19, {}},
    {"SCENE-ONLY PEOPLE ALLOWED IN THE EVENINGS", 36, 0, 665, 674, 11, {}},
    {"DON'T EXPECT ANYTHING AT THE PARTY PLACE", 34, 0, 653, 662, 9, {}},
    {"WE HAVE NO SPONSORS, NO MONEY AND NO PRIZES", 35, 0, 674, 683, 10, {}},
    {"SO DON'T EXPECT TOO MUCH AT THE PARTY PLACE", 35, 0, 674, 683, 10, {{13, 16}, {16, 14}}},
    {"EXCEPT ELECTRICITY FOR YOUR PENTIUM!! ;-)", 36, 0, 665, 674, 11, {}},
    {"SO BRING YOUR MACHINE!!;-)", 23, 0, 535, 544, 0, {{3, 8}}},
    {"A LOT OF EFFORT HAS BE DONE...", 24, 0, 563, 572, 0, {{20, 11}, {21, 7}}},
    {"NOW WE NEED YOU TO BECOME THIS PARTY A SUCCESS", 37, 0, 698, 707, 12, {}},
    {"CU THERE !! ;-)", 12, 0, 437, 428, 0, {}},
    {"LOOPING TEXT", 11, 0, 416, 425, 0, {}},
};

// The glyph numbers of the letter set, in index order.
const std::string kGlyphChars = " ABCDEFGHILMNOPRSTUVWXYZ.,;-)!2456'";

// The parameter is the page index, 0..12.
class ShowScript : public ::testing::TestWithParam<int> {};

TEST_P(ShowScript, PageMatchesItsText) {
    const int p = GetParam();
    const PageCase& c = kPages[p];
    const ScriptPage& page = script_pages[p];
    ASSERT_EQ(page.letter_count, c.letters);
    EXPECT_EQ(page.scroll_start, c.scroll_start);
    EXPECT_EQ(page.page_end, c.page_end);
    // Every page starts its first letter at x 320.
    EXPECT_EQ(page.letters[0].x, 320);
    EXPECT_EQ(page.letters[c.letters - 1].x, c.last_x);

    // Walks the text letter by letter, checking each glyph and its distance from the previous
    // letter.
    int i = 0;
    bool after_space = false;
    for (const char* t = c.text; *t; ++t) {
        if (*t == ' ') {
            after_space = true;
            continue;
        }
        // Stops before reading past letter_count when the text has more letters than the page.
        ASSERT_LT(i, c.letters);
        // A character missing from kGlyphChars gives npos and fails here.
        EXPECT_EQ(page.letters[i].glyph, kGlyphChars.find(*t)) << "page " << p + 1 << " letter " << i;
        if (i > 0) {
            // 15 after one or more spaces, 9 otherwise. A run of spaces still counts once, since
            // after_space is only a flag.
            int gap = after_space ? 15 : 9;
            for (const HandSetGap& h : c.hand_set)
                if (h.before == i) gap = h.gap;
            EXPECT_EQ(page.letters[i].x - page.letters[i - 1].x, gap) << "page " << p + 1 << " letter " << i;
        }
        after_space = false;
        ++i;
    }
    // Catches a page that holds more letters than its text.
    EXPECT_EQ(i, c.letters);
}

// Range(0, 13) gives 0..12; the names count from 1, Page1..Page13.
INSTANTIATE_TEST_SUITE_P(ShowPages, ShowScript, ::testing::Range(0, 13),
                         [](const auto& info) { return "Page" + std::to_string(info.param + 1); });

// The 13 pages hold 48+43+44+36+34+35+35+36+23+24+37+12+11 = 418 letters. No letter may use the
// blank or unused glyph.
TEST(ShowScriptTable, HoldsTheWholeInvitation) {
    int letters = 0;
    for (const ScriptPage& page : script_pages) {
        letters += page.letter_count;
        EXPECT_LE(page.letter_count, kMaxPageLetters);
        for (int i = 0; i < page.letter_count; ++i) {
            EXPECT_NE(page.letters[i].glyph, kBlankGlyph);
            EXPECT_NE(page.letters[i].glyph, kUnusedGlyph);
        }
    }
    EXPECT_EQ(letters, 418);
}

TEST(ShowScriptTable, HandSetGapsLandWhereTheyShould) {
    // Page 2: I, N of IN; page 10: the E of DONE and the three full stops.
    EXPECT_EQ(script_pages[1].letters[16].x, 497);
    EXPECT_EQ(script_pages[1].letters[17].x, 506);
    // The hand-set E: 527 + 11. The first stop is 538 + 7, and the next two are 9 apart each,
    // ending at page 10's last_x of 563.
    EXPECT_EQ(script_pages[9].letters[20].x, 538);
    EXPECT_EQ(script_pages[9].letters[21].x, 545);
    EXPECT_EQ(script_pages[9].letters[22].x, 554);
    EXPECT_EQ(script_pages[9].letters[23].x, 563);
}

}  // namespace
