// The scroller show: a line of bouncing letters scrolling over the backdrop, a
// page at a time, with the palette faded in at the start and out at the end.
//
// Plain procedural code over the globals below; everything reaches the machine
// through the display layer (display/mx.h) and platform/platform.h.
#pragma once

#include <stdint.h>

#include "display/mx.h"
#include "platform/platform.h"
#include "show/assets/assets.h"

// ---------------------------------------------------------------------------
// Program flow
// ---------------------------------------------------------------------------

// The show is the program: its program_main (platform/platform.h) runs the
// start-up, the script until a key waits after its last page, and shutdown.
// The banner is printed afterwards by the exit handler.

void convert_glyphs();      // allocates the 35 glyph blocks, converts all but glyph 32
void load_palette_table();  // palette_table into the DAC, colours 0-255
void draw_backdrop();       // backdrop_image, from its runs, into the split-screen area
void play_script();         // the pages, over and over, until a key waits after the last
void print_farewell();      // the exit handler: the banner on standard output

// One far block per glyph, filled by convert_glyphs (all but glyph 32).
extern PlanarBitmap* glyph_bitmaps[kGlyphCount];

// ---------------------------------------------------------------------------
// Frame loop
// ---------------------------------------------------------------------------

constexpr int kPhaseSlots = 25;

void run_page(const ScriptPage& page);  // plays one page to its end
void reset_phases();                    // the starting phase of every slot
void wrap_phases();                     // every counter past the curve's end back to 0
void wait_frame();                      // start of a vertical retrace, then the busy loop
bool key_waiting();                     // a key is in the BIOS buffer (it stays there)

extern int16_t scroll_x;                    // x given to mx_set_start in the frame under way
extern int16_t page_end;                    // the last viewport x of the page under way
extern int16_t bounce_phase[kPhaseSlots];   // letter i follows slot i mod 25
extern const int16_t kPhaseStarts[kPhaseSlots];

// ---------------------------------------------------------------------------
// Palette fades
// ---------------------------------------------------------------------------

void fade_out();  // ever darker copies of saved_palette, up to the last before black
void fade_in();   // the same copies back, brightest last

extern PaletteBlock saved_palette;  // colours 0-254 as read from the DAC at start-up
extern PaletteBlock work_palette;   // the darkened copy written to the DAC
extern uint8_t fade_level;          // the level last given to mx_darken_palette
extern int16_t fade_steps;          // palettes written by the last fade_out
