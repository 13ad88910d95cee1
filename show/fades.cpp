// Palette fades: ever darker copies of the saved palette, in steps of 4 off
// every component, down to the last copy before black and back up.
#include "platform/platform.h"
#include "show/show.h"

namespace {

constexpr uint8_t kFullBrightness = 255;  // a level that takes nothing off
constexpr uint8_t kFadeStep = 4;          // levels, and so components, per step

}  // namespace

PaletteBlock saved_palette;
PaletteBlock work_palette;
uint8_t fade_level;
int16_t fade_steps;

void fade_out() {
    fade_steps = 0;
    fade_level = kFullBrightness;
    for (;;) {
        fade_level = static_cast<uint8_t>(fade_level - kFadeStep);
        if (mx_darken_palette(&saved_palette, &work_palette, fade_level) == 0) return;
        mx_put_palette(&work_palette);
        ++fade_steps;
    }
}

// Starts from the level that fade_out found all black, so it writes fade_out's
// palettes in reverse and ends one step below full brightness.
void fade_in() {
    for (int16_t step = 0; step < fade_steps; ++step) {
        fade_level = static_cast<uint8_t>(fade_level + kFadeStep);
        mx_darken_palette(&saved_palette, &work_palette, fade_level);
        mx_put_palette(&work_palette);
    }
}
