// The frame loop: one page of letters bouncing along the curve while the
// viewport scrolls one pixel a frame.
#include "platform/platform.h"
#include "show/show.h"

namespace {

// Letters are drawn relative to the start of video memory plus one byte, not
// to the visible page: a curve value v is window row v - 64, x lands at x + 4.
constexpr uint16_t kLetterPageOffset = 1;

constexpr uint16_t kInputStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint16_t kFrameBusyCounts = 10000;

constexpr int16_t kLastPhase = kBouncePhases - 1;

void draw_letters(const ScriptPage& page) {
    for (int16_t i = 0; i < page.letter_count; ++i) {
        const LetterPlacement& letter = page.letters[i];
        const int16_t y = bounce_curve[bounce_phase[i % kPhaseSlots]];
        mx_put_bitmap(letter.x, y, kLetterPageOffset, glyph_bitmaps[letter.glyph]);
    }
}

// Blanks every letter where the draw put it. A slot's counter moves on at the
// erase of the last letter that reads it, so every slot in use advances
// exactly once per frame.
void erase_letters(const ScriptPage& page) {
    const int16_t n = page.letter_count;
    for (int16_t i = 0; i < n; ++i) {
        const int16_t slot = i % kPhaseSlots;
        const int16_t y = bounce_curve[bounce_phase[slot]];
        if (i >= n - kPhaseSlots) ++bounce_phase[slot];
        mx_put_bitmap(page.letters[i].x, y, kLetterPageOffset, glyph_bitmaps[kBlankGlyph]);
    }
}

}  // namespace

int16_t scroll_x;
int16_t page_end;
int16_t bounce_phase[kPhaseSlots];

// Spread over the curve's 31 steps, skipping 5, 10, 15, 20, 25 and 29.
constinit const int16_t kPhaseStarts[kPhaseSlots] = {
    0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 21, 22, 23, 24, 26, 27, 28, 30,
};

void reset_phases() {
    for (int k = 0; k < kPhaseSlots; ++k) bounce_phase[k] = kPhaseStarts[k];
}

void wrap_phases() {
    for (int k = 0; k < kPhaseSlots; ++k) {
        if (bounce_phase[k] > kLastPhase) bounce_phase[k] = 0;
    }
}

void wait_frame() {
    pc_in8_until(kInputStatus, kVerticalRetrace, 0);
    pc_in8_until(kInputStatus, kVerticalRetrace, kVerticalRetrace);
    pc_busy_loop(kFrameBusyCounts);
}

bool key_waiting() { return pc_bios_key_waiting(); }

void run_page(const ScriptPage& page) {
    page_end = page.page_end;
    scroll_x = page.scroll_start;
    mx_set_start(static_cast<uint16_t>(scroll_x), 0);
    reset_phases();
    for (;;) {
        draw_letters(page);
        wait_frame();
        erase_letters(page);
        wrap_phases();
        mx_set_start(static_cast<uint16_t>(scroll_x), 0);
        ++scroll_x;
        if (scroll_x > page_end || key_waiting()) return;
    }
}
