// mx: a planar display layer for the unchained 256-colour VGA modes.
//
// Chain-4 off: the four memory planes are written and read separately, all
// 256 KB of video memory is reachable through the 64 KB window at A000h, and
// the logical screen can be wider and taller than the visible one. Pixel (x, y)
// of the area that begins at page offset p lies in plane x mod 4 at byte
// p + y * line_bytes + x / 4, in unsigned 16-bit arithmetic that wraps at 64 KB.
//
// Sections: state, mode, start address / split screen / double buffer, pixel,
// bitmap, palette. Everything goes through platform/platform.h.
#pragma once

#include <stdint.h>

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

// The layer's one global state record. Field order is part of the interface.
struct DisplayState {
    int16_t mode;                  // number of the mode set
    uint8_t mode_set;              // 1 after a successful mx_set_mode
    uint16_t screen_bytes;         // bytes of one visible row in one plane
    int16_t screen_width;          // visible width in pixels
    int16_t screen_height;         // visible height in rows
    uint8_t error_flag;            // 1 when the last reporting operation was refused
    uint8_t split_active;          // 1 once the split screen is set up in this mode
    uint16_t double_buffer_active; // 1 once double buffering is set up in this mode
    int16_t split_line;            // screen row where the split area was set to begin
    int16_t split_height;          // rows of the split area now shown, 0 while hidden
    uint16_t split_page_offset;    // page offset of the split area: always 0
    uint16_t main_page_offset;     // page offset of the scrollable area (first page)
    uint16_t second_page_offset;   // page offset of the second page
    uint16_t free_offset;          // first offset past the screen or the pages
    uint16_t line_bytes;           // bytes of one logical row in one plane, even
    uint16_t logical_width;        // pixels of one logical row: 4 * line_bytes
    uint16_t logical_height;       // rows available to the scrollable area
    int16_t max_start_x;           // largest start x keeping rows inside one logical row
    int16_t max_start_y;           // largest start y keeping rows inside logical_height
    uint16_t visible_page;         // 0 or 1 while double buffering
    uint16_t visible_page_offset;  // page offset of the page shown
    uint16_t hidden_page_offset;   // page offset of the page not shown
    int16_t clip_top;
    int16_t clip_bottom;
    int16_t clip_left;
    int16_t clip_right;
    uint16_t start_x_byte;         // x / 4 of the display start last set
    uint16_t flip_x;               // x of the last page flip while double buffering
    uint16_t flip_y;               // y of the last page flip while double buffering
};

extern DisplayState mx_state;

// Horizontal pel-panning values for x mod 4 = 0..3 (256-colour modes move the
// picture left by one pixel per step of 2).
extern const uint8_t pel_pan_table[4];
// 1 in the modes whose rows take two scan lines (0-3), else 0: a row number
// shifted left by it is a line-compare value.
extern uint8_t scan_shift;

// ---------------------------------------------------------------------------
// Bitmap and palette formats (byte layouts; the caller owns every buffer)
// ---------------------------------------------------------------------------

// width * height palette indices, row by row.
struct LinearBitmap {
    uint8_t width;
    uint8_t height;
    uint8_t pixels[];
};

// The same picture sorted by plane: stored plane k holds the bitmap's columns
// k, k + 4, k + 8, ...; planes follow each other without gaps.
struct PlanarBitmap {
    uint8_t plane_row_bytes;
    uint8_t height;
    uint8_t planes[];
};

// A run of up to 255 DAC colours starting at `first` (indices wrap at 256).
struct PaletteBlock {
    uint8_t first;
    uint8_t count;
    uint8_t colours[3 * 255];  // red, green, blue per colour, six bits each
};

// ---------------------------------------------------------------------------
// Mode
// ---------------------------------------------------------------------------

int16_t mx_set_mode(int16_t mode, int16_t width);
uint16_t mx_set_logical_width(int16_t width, int16_t fallback_width);
void mx_text_mode();

// ---------------------------------------------------------------------------
// Start address, split screen, double buffering, clipping
// ---------------------------------------------------------------------------

void mx_set_start(uint16_t x, uint16_t y);
void mx_page_flip(uint16_t x, uint16_t y);
void mx_set_split_screen(int16_t line);
void mx_hide_split_screen();
void mx_show_split_screen();
void mx_adjust_split_screen(int16_t line);
int16_t mx_set_double_buffer(int16_t page_height);
void mx_set_clip_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// ---------------------------------------------------------------------------
// Pixel
// ---------------------------------------------------------------------------

void mx_select_plane(uint16_t x);
void mx_put_pixel(uint16_t x, uint16_t y, uint16_t page_offset, uint16_t colour);
uint16_t mx_get_pixel(uint16_t x, uint16_t y, uint16_t page_offset);

// ---------------------------------------------------------------------------
// Bitmap
// ---------------------------------------------------------------------------

uint16_t mx_linear_to_planar(const LinearBitmap* source, PlanarBitmap* destination);
uint16_t mx_planar_to_linear(const PlanarBitmap* source, LinearBitmap* destination);
void mx_put_bitmap(uint16_t x, uint16_t y, uint16_t page_offset, const PlanarBitmap* bitmap);
void mx_put_masked_bitmap(uint16_t x, uint16_t y, uint16_t page_offset, const PlanarBitmap* bitmap);
void mx_get_bitmap(uint16_t x, uint16_t y, uint16_t plane_row_bytes, uint16_t height,
                   uint16_t page_offset, PlanarBitmap* destination);

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

void mx_get_palette(PaletteBlock* block, uint16_t count, uint16_t first);
void mx_put_palette(const PaletteBlock* block);
void mx_set_colour(uint16_t index, uint16_t red, uint16_t green, uint16_t blue);
void mx_rotate_palette(PaletteBlock* block, uint16_t direction);
uint16_t mx_darken_palette(const PaletteBlock* source, PaletteBlock* destination, uint16_t level);
void mx_put_darkened_palette(const PaletteBlock* block, uint16_t level);
void mx_get_raw_palette(uint8_t* triples, uint16_t count, uint16_t first);
void mx_put_raw_palette(const uint8_t* triples, uint16_t count, uint16_t first);
void mx_put_palette_at(PaletteBlock* block, uint16_t first);
void mx_rotate_raw_palette(uint8_t* triples, uint16_t direction, uint16_t count);
