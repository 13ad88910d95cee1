// The page script: 13 lines of text that scroll in from the right, one page
// after the other. Each text is laid out into letters when the program is
// compiled: the first letter at x 320, just right of the viewport's first
// position; each next letter 9 columns on (glyphs are 8 wide, so one blank
// column between letters of a word), or 15 when a space stands between the two
// (seven blank columns between words). A few pairs were set by hand with other
// gaps; they are listed with their page.
#include "show/assets/assets.h"

// Not constexpr: a text with a character that the letter set lacks, or with
// too many letters, stops the compilation here.
int16_t text_does_not_fit();

namespace {

constexpr int16_t kFirstLetterX = 320;
constexpr int16_t kLetterGap = 9;
constexpr int16_t kWordGap = 15;

// A hand-set gap: between letter `before` - 1 and letter `before` of a page
// (letters counted from 0, spaces not counted).
struct GapOverride {
    int16_t before;
    int16_t gap;
};

struct PageLayout {
    LetterPlacement letters[kMaxPageLetters];
    int16_t count;
};

constexpr int16_t gap_before(int16_t letter, bool after_space, const GapOverride* overrides,
                             int override_count) {
    for (int k = 0; k < override_count; ++k) {
        if (overrides[k].before == letter) return overrides[k].gap;
    }
    return after_space ? kWordGap : kLetterGap;
}

template <int N, int M = 1>
constexpr PageLayout layout(const char (&text)[N], const GapOverride (&overrides)[M] = {{-1, 0}}) {
    PageLayout page{};
    int16_t x = kFirstLetterX;
    bool after_space = false;
    for (int i = 0; i + 1 < N; ++i) {
        if (text[i] == ' ') {
            after_space = true;
            continue;
        }
        const int glyph = glyph_for_char(text[i]);
        if (glyph <= 0 || page.count == kMaxPageLetters) return {{}, text_does_not_fit()};
        if (page.count > 0) x += gap_before(page.count, after_space, overrides, M);
        page.letters[page.count++] = {x, static_cast<uint8_t>(glyph)};
        after_space = false;
    }
    return page;
}

constexpr PageLayout kPage1 = layout("ZEVAZ ARE PROUD INVITING YOU TO THE FIRST RIDEDUR PC PARTY");
constexpr PageLayout kPage2 = layout("ZUZUVU WILL BE HELD IN ZIZORAVU ON THE 24-26TH MARCH",
                                     {{16, 24}});  // HELD | IN
constexpr PageLayout kPage3 = layout("PUBLIC ACCESS TO THE PARTY PLACE ONLY ON THE MORNINGS");
constexpr PageLayout kPage4 = layout("SCENE-ONLY PEOPLE ALLOWED IN THE EVENINGS");
constexpr PageLayout kPage5 = layout("DON'T EXPECT ANYTHING AT THE PARTY PLACE");
constexpr PageLayout kPage6 = layout("WE HAVE NO SPONSORS, NO MONEY AND NO PRIZES");
constexpr PageLayout kPage7 = layout("SO DON'T EXPECT TOO MUCH AT THE PARTY PLACE",
                                     {{13, 16},    // EXPECT | TOO
                                      {16, 14}});  // TOO | MUCH
constexpr PageLayout kPage8 = layout("EXCEPT ELECTRICITY FOR YOUR PENTIUM!! ;-)");
constexpr PageLayout kPage9 = layout("SO BRING YOUR MACHINE!!;-)",
                                     {{3, 8}});  // B | RING
constexpr PageLayout kPage10 = layout("A LOT OF EFFORT HAS BE DONE...",
                                      {{20, 11},   // DON | E
                                       {21, 7}});  // DONE | ...
constexpr PageLayout kPage11 = layout("NOW WE NEED YOU TO BECOME THIS PARTY A SUCCESS");
constexpr PageLayout kPage12 = layout("CU THERE !! ;-)");
constexpr PageLayout kPage13 = layout("LOOPING TEXT");

// The last viewport position of a page: normally where its last letter has
// just left the window's left edge (its x plus 9). Page 12 stops earlier, with
// its hyphen and parenthesis still in view.
constexpr int16_t end_after_last_letter(const PageLayout& page) {
    return static_cast<int16_t>(page.letters[page.count - 1].x + kLetterGap);
}

constexpr ScriptPage page(int16_t scroll_start, int16_t page_end, const PageLayout& layout) {
    return {scroll_start, page_end, layout.count, layout.letters};
}

}  // namespace

constinit const ScriptPage script_pages[kScriptPageCount] = {
    page(8, end_after_last_letter(kPage1), kPage1),
    page(0, end_after_last_letter(kPage2), kPage2),
    page(0, end_after_last_letter(kPage3), kPage3),
    page(0, end_after_last_letter(kPage4), kPage4),
    page(0, end_after_last_letter(kPage5), kPage5),
    page(0, end_after_last_letter(kPage6), kPage6),
    page(0, end_after_last_letter(kPage7), kPage7),
    page(0, end_after_last_letter(kPage8), kPage8),
    page(0, end_after_last_letter(kPage9), kPage9),
    page(0, end_after_last_letter(kPage10), kPage10),
    page(0, end_after_last_letter(kPage11), kPage11),
    page(0, 428, kPage12),
    page(0, end_after_last_letter(kPage13), kPage13),
};
