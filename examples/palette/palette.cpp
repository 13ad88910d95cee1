// palette: a plasma that flows without drawing a pixel, fading in and out.
//
// What it shows
// - Colour cycling: the picture is drawn once. Every frame after that only the
//   DAC's colours move: mx_rotate_palette turns a block of colours by one step
//   (direction 0 moves each colour to the next index, 1 to the one before), and
//   mx_put_palette writes the block back. The plasma flows one way, then back.
// - The same on bare red-green-blue triples: mx_rotate_raw_palette turns the
//   two striped borders' colours, which mx_set_colour writes one by one.
// - Fades: mx_put_darkened_palette writes a block darkened by a level (255 is
//   the block itself, 192 and below black) without changing the block, so the
//   picture fades in from black. For the fade out, mx_get_palette reads back
//   what the DAC holds, and mx_darken_palette makes each darker copy; it returns
//   0 once the copy is all black, which ends the fade.
// - mx_put_palette_at writes a block at an index of one's choosing (the title's
//   glow is made at index 0 and shown at 93); mx_set_colour sets one colour at
//   once; mx_get_raw_palette saves the whole DAC and mx_put_raw_palette brings
//   it back after a flash of the photographic negative.
// - Timing: a block write starts at a vertical retrace and waits for the next
//   one after every 61 colours (41 when darkening), so a block of up to 61
//   colours costs one refresh and a larger one several. The plasma has 60,
//   written once a refresh; the borders' colours go out with mx_set_colour,
//   which does not wait, just after it, while the screen is still blank.
#include <stdint.h>

#include "display/mx.h"
#include "examples/common/kit.h"
#include "platform/platform.h"

namespace {

constexpr int16_t screen_width = 320;
constexpr int plasma_colours = 60;          // at most 61: one refresh a write
constexpr uint8_t plasma_first = 1;         // 1-60: the plasma
constexpr int stripe_colours = 32;
constexpr uint8_t stripe_first = 61;        // 61-92: the borders
constexpr int glow_colours = 16;
constexpr uint8_t glow_first = 93;          // 93-108: the title, letter by letter
constexpr uint8_t caption = 109, shadow = 110;
constexpr int scene_colours = shadow;       // colours 1-110: all the picture uses
constexpr int refresh_rate = 70;
constexpr int16_t fade_black = 192;         // the darkening level that gives black
constexpr int16_t fade_full = 255;          // ... and the one that leaves colours as they are
constexpr int16_t fade_step = 4;

PaletteBlock plasma, glow, scene, dim;
uint8_t stripes[3 * stripe_colours];
uint8_t dac[3 * (scene_colours + 1)], negative[3 * (scene_colours + 1)];

// A closed loop of colours, so that the rotation never shows a seam: from
// night blue through violet and rose to gold, and the same way back, each
// step blended between two key colours.
void make_colours() {
    constexpr int keys_count = 6;
    static const uint8_t keys[keys_count][3] = {{3, 5, 18},   {22, 8, 40},  {52, 18, 36},
                                                {63, 54, 24}, {52, 18, 36}, {22, 8, 40}};
    constexpr int steps = plasma_colours / keys_count;
    plasma.first = plasma_first;
    plasma.count = plasma_colours;
    for (int i = 0; i < plasma_colours; ++i) {
        const uint8_t* from = keys[i / steps];
        const uint8_t* to = keys[(i / steps + 1) % keys_count];
        const int t = i % steps;
        for (int c = 0; c < 3; ++c) {
            plasma.colours[3 * i + c] = static_cast<uint8_t>((from[c] * (steps - t) + to[c] * t) / steps);
        }
    }
    for (int i = 0; i < stripe_colours; ++i) {       // one bright dash per 16 colours
        const int bright = i % 16 < 4 ? 63 : 12 + (i % 16) * 2;
        stripes[3 * i] = static_cast<uint8_t>(bright);
        stripes[3 * i + 1] = static_cast<uint8_t>(bright * 3 / 4);
        stripes[3 * i + 2] = static_cast<uint8_t>(bright / 3);
    }
    glow.first = 0;                                   // placed later with mx_put_palette_at
    glow.count = glow_colours;
    for (int i = 0; i < glow_colours; ++i) {
        glow.colours[3 * i] = 63;
        glow.colours[3 * i + 1] = static_cast<uint8_t>(40 + i);
        glow.colours[3 * i + 2] = static_cast<uint8_t>(10 + i * 3);
    }
}

// The picture, drawn once: the plasma is a sum of four waves, its value picking
// one of the 128 cycling colours; the borders count across the screen.
void draw_picture() {
    for (int16_t y = 24; y < 176; ++y) {
        for (int16_t x = 0; x < screen_width; ++x) {
            const int v = kit::sine(static_cast<uint8_t>(x * 2)) + kit::sine(static_cast<uint8_t>(y * 3)) +
                          kit::sine(static_cast<uint8_t>((x + y) * 3 / 2)) +
                          kit::sine(static_cast<uint8_t>(kit::sine(static_cast<uint8_t>(y * 2)) / 2 + x * 3));
            mx_put_pixel(x, y, 0, static_cast<uint8_t>(plasma_first + (v + 508) * plasma_colours / 1017));
        }
    }
    for (int16_t x = 0; x < screen_width; ++x) {
        const uint8_t across = static_cast<uint8_t>(stripe_first + x * stripe_colours / screen_width);
        const uint8_t back = static_cast<uint8_t>(stripe_first + stripe_colours - 1 - x * stripe_colours / screen_width);
        kit::fill_rect(x, 18, 1, 4, 0, across);
        kit::fill_rect(x, 178, 1, 4, 0, back);
    }
    const char* title = "COLOUR CYCLING";
    int16_t x = (screen_width - kit::text_width(title, 2)) / 2;
    for (int i = 0; title[i] != 0; ++i) {
        const char letter[2] = {title[i], 0};
        kit::draw_text(static_cast<int16_t>(x + 2), 4, 0, letter, shadow, 2);
        x = kit::draw_text(x, 2, 0, letter, static_cast<uint8_t>(glow_first + i), 2);
    }
    const char* words = "ROTATE, DARKEN AND PUT: NOT ONE PIXEL REDRAWN";
    kit::draw_text(static_cast<int16_t>((screen_width - kit::text_width(words, 1)) / 2), 188, 0, words, caption, 1);
}

// One refresh of cycling: the plasma's block (its write waits for the
// retrace), then the borders' and the title's colours one by one, before the
// beam is back.
void cycle(uint32_t frame, uint16_t direction) {
    if (frame % 2 == 0) {   // the plasma flows one colour every second refresh
        mx_rotate_palette(&plasma, direction);
        mx_put_palette(&plasma);
    } else {
        pc_wait_vertical_retrace();
    }
    mx_rotate_raw_palette(stripes, 1, stripe_colours);
    for (int i = 0; i < stripe_colours; ++i) {
        mx_set_colour(stripe_first + i, stripes[3 * i], stripes[3 * i + 1], stripes[3 * i + 2]);
    }
    if (frame % 8 == 0) {   // the title's glow moves slower
        mx_rotate_palette(&glow, 0);
        for (int i = 0; i < glow_colours; ++i) {
            mx_set_colour(glow_first + i, glow.colours[3 * i], glow.colours[3 * i + 1], glow.colours[3 * i + 2]);
        }
    }
}

// Scene: every colour the picture uses, from index 1, as one block to fade.
void gather_scene() {
    scene.first = 1;
    scene.count = scene_colours;
    for (int i = 0; i < 3 * scene_colours; ++i) scene.colours[i] = 0;
    for (int i = 0; i < 3 * plasma_colours; ++i) scene.colours[3 * (plasma_first - 1) + i] = plasma.colours[i];
    for (int i = 0; i < 3 * stripe_colours; ++i) scene.colours[3 * (stripe_first - 1) + i] = stripes[i];
    for (int i = 0; i < 3 * glow_colours; ++i) scene.colours[3 * (glow_first - 1) + i] = glow.colours[i];
    const uint8_t words[2][3] = {{50, 54, 63}, {6, 4, 10}};   // caption and shadow
    for (int i = 0; i < 6; ++i) scene.colours[3 * (caption - 1) + i] = words[i / 3][i % 3];
}

void fade_in() {
    gather_scene();
    for (int16_t level = fade_black; level < fade_full; level = static_cast<int16_t>(level + fade_step)) {
        mx_put_darkened_palette(&scene, static_cast<uint16_t>(level));
    }
    mx_put_palette(&scene);
    mx_put_palette_at(&glow, glow_first);   // the glow, made at index 0, shown at 93
}

// Darkens what is on screen now, whatever it is, until it is black.
void fade_out() {
    mx_get_palette(&scene, scene_colours, 1);
    for (int16_t level = fade_full; mx_darken_palette(&scene, &dim, static_cast<uint16_t>(level)) != 0;
         level = static_cast<int16_t>(level - fade_step)) {
        mx_put_palette(&dim);
    }
    mx_put_palette(&dim);   // the all-black copy itself
}

// The negative of every colour for a moment, then the saved colours again.
void flash() {
    constexpr int count = scene_colours + 1;   // colour 0, the background, too
    mx_get_raw_palette(dac, count, 0);
    for (int i = 0; i < 3 * count; ++i) negative[i] = static_cast<uint8_t>(63 - dac[i]);
    mx_put_raw_palette(negative, count, 0);
    for (int i = 0; i < 6; ++i) pc_wait_vertical_retrace();
    mx_put_raw_palette(dac, count, 0);
}

bool cycle_for(int seconds, uint16_t direction, uint32_t& frames) {
    for (int i = 0; i < seconds * refresh_rate; ++i) {
        if (pc_bios_key_waiting()) return false;
        cycle(frames++, direction);
    }
    return true;
}

}  // namespace

int program_main() {
    mx_set_mode(0, screen_width);
    make_colours();
    gather_scene();
    mx_put_darkened_palette(&scene, fade_black);    // all black while the picture is drawn
    draw_picture();
    uint32_t frames = 0;
    while (!pc_bios_key_waiting()) {
        fade_in();
        if (!cycle_for(4, 0, frames)) break;
        flash();
        if (!cycle_for(4, 1, frames)) break;
        fade_out();
    }
    pc_bios_read_key();  // the key that ended it, out of the buffer
    mx_text_mode();
    kit::print("palette: ");
    kit::print_number(frames);
    kit::print(" refreshes of colour cycling, and not one pixel redrawn.\n");
    return 0;
}
