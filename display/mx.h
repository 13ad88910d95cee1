// mx: a planar display layer for the unchained 256-colour VGA modes.
//
// Chain-4 off: the four memory planes are written and read separately, all
// 256 KB of video memory is reachable through the 64 KB window at A000h, and
// the logical screen can be wider and taller than the visible one. Pixel (x, y)
// of the area that begins at page offset p lies in plane x mod 4 at byte
// p + y * line_bytes + x / 4, in unsigned 16-bit arithmetic that wraps at 64 KB.
//
// Sections: state, mode (with each mode's size and refresh rate), waiting for
// the vertical retrace, start address / split screen / double buffer, pixel,
// bitmap, palette, the checked build. Everything goes through
// platform/platform.h.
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

// One CRTC register write of a mode record: the index, then its value.
struct CrtcPair {
    uint8_t index;
    uint8_t value;
};

constexpr int mode_count = 12;
constexpr int max_crtc_pairs = 18;

// The registers and visible size of one mode. CRTC registers the record does not
// name keep the values of the BIOS mode 13h.
struct ModeRecord {
    uint8_t misc_output;                  // for port 3C2h: E3h 25 MHz, E7h 28 MHz dot clock
    uint8_t crtc_count;                   // pairs used, 2 to 18
    CrtcPair crtc_pairs[max_crtc_pairs];  // written in this order
    uint16_t width;                       // visible pixels
    uint16_t height;                      // visible rows
};

// The twelve modes. A mode's refresh rate is its dot clock (misc output E3h:
// 25.175 MHz, E7h: 28.322 MHz) over the dots of a scan line, (CRTC 00h + 5) x 8,
// and the scan lines of a frame, the vertical total (CRTC 06h with bits 8 and
// 9 from 07h) + 2; a mode's record changes what it names of BIOS mode 13h's
// 800 x 449. The refresh rate is the pace of every wait for a retrace below.
//
//   mode  size     scan lines shown  dot clock    dots x lines  refresh
//    0    320x200  400, rows twice   25.175 MHz   800 x 449     70.09 Hz
//    1    320x240  480, rows twice   25.175 MHz   800 x 527     59.71 Hz
//    2    360x200  400, rows twice   28.322 MHz   896 x 449     70.40 Hz
//    3    360x240  480, rows twice   28.322 MHz   896 x 527     59.98 Hz
//    4    376x564  564, rows twice   28.322 MHz   920 x 612     50.30 Hz
//    5    320x400  400               25.175 MHz   800 x 449     70.09 Hz
//    6    320x480  480               25.175 MHz   800 x 527     59.71 Hz
//    7    360x400  400               28.322 MHz   896 x 449     70.40 Hz
//    8    360x480  480               28.322 MHz   896 x 527     59.98 Hz
//    9    360x360  360               28.322 MHz   896 x 449     70.40 Hz
//   10    376x308  308               28.322 MHz   920 x 356     86.47 Hz
//   11    376x564  564               28.322 MHz   920 x 612     50.30 Hz
//
// Mode 4 shows 282 distinct rows, each on two scan lines, while its record
// (and so screen_height) says 564.
extern const ModeRecord mode_table[mode_count];

// Resets DisplayState and sets mode 0-11 (BIOS mode 13h unchained, the record's
// clock and CRTC values, all 256 KB of video memory cleared), then the logical
// width. Returns line_bytes * screen_height mod 65536, or -1 for an unknown
// mode, which only clears DisplayState (mode_set 0) and touches no hardware.
// A width below the screen width gives the screen width; a width above 2040,
// the widest that the 8-bit offset register can express (255 * 8), gives 2040.
int16_t mx_set_mode(int16_t mode, int16_t width);
// Internal to the layer, used by mx_set_mode: programs the CRTC offset register
// and the fields that follow from the logical width. Returns free_offset.
uint16_t mx_set_logical_width(int16_t width, int16_t fallback_width);
// BIOS text mode 03h. DisplayState and scan_shift are left as they are.
void mx_text_mode();

// ---------------------------------------------------------------------------
// Waiting for the vertical retrace
// ---------------------------------------------------------------------------

// Every wait polls input status 1 (port 3DAh, bit 3) in a busy loop without a
// time-out. A wait for the start of a retrace lets a retrace under way pass and
// returns when the next one begins, so two such waits in a row are a whole
// frame apart however little happens between them. These calls wait so:
//
//   mx_set_start, mx_page_flip            once, after writing the start
//                                         address: they return at the retrace
//   mx_set_split_screen                   twice: before the line compare, and
//                                         after the start address
//   mx_hide_split_screen, mx_show_split_screen, mx_adjust_split_screen
//                                         once, before the line compare
//   mx_get_palette, mx_get_raw_palette    once, before reading (also for 0 colours)
//   mx_put_palette, mx_put_palette_at, mx_put_raw_palette, mx_put_darkened_palette
//                                         once before writing (not for an empty
//                                         block), and after every full group of
//                                         61 colours (41 darkened) until the
//                                         retrace bit is set, at once while the
//                                         retrace lasts
//
// No other call waits: mx_set_mode, the pixel and bitmap calls, mx_set_colour
// and the palette calls in memory return when their work is done. A program's
// own wait is pc_wait_vertical_retrace() of platform/platform.h.
//
// What that costs a loop: one of these waits a pass paces the loop to the
// mode's refresh rate (70 passes a second in mode 0). Two of them halve it: a
// pass that flips a page and then cycles colours with mx_put_palette gets 35,
// since the flip returns at a retrace start and the palette write lets that
// retrace pass and waits for the next. Such a loop keeps the full rate by
// writing the colours that change with mx_set_colour, which does not wait,
// right after the flip returns: in mode 0 the display starts again 37 scan
// lines (1.2 ms) after a retrace start, and a colour is four OUTs, a few
// microseconds on the ISA bus.

// ---------------------------------------------------------------------------
// Start address, split screen, double buffering, clipping
// ---------------------------------------------------------------------------

// Every operation here but mx_set_clip_rect reports through error_flag: 1 when
// it was refused and changed nothing (no register written), 0 when it ran.

// Shows pixel (x, y) of the scrollable area (of the visible page while double
// buffering) at the top-left corner: start address y * line_bytes + base + x / 4
// (mod 65536) and pel panning for x mod 4, written while the display is active.
// Returns at the start of the next vertical retrace. x and y are not limited.
void mx_set_start(uint16_t x, uint16_t y);
// While double buffering: swaps the visible and hidden pages, then shows (x, y)
// of the page now visible. Otherwise exactly mx_set_start.
void mx_page_flip(uint16_t x, uint16_t y);
// From screen row `line` down, shows video memory from offset 0, unpanned; the
// scrollable area moves just past those rows and is shown from its top-left.
// Refused once set up in this mode, while double buffering, and when no mode is
// set (line_bytes 0). A negative line means row 0; a line beyond screen_height
// means screen_height: the area then has no rows and is hidden, and the line
// compare never exceeds the screen (no wrap of its 10 bits to a visible row).
void mx_set_split_screen(int16_t line);
// Hide, show again at the set-up row, or show from another row. Refused without
// a split screen and in modes above 4. The area never starts above the row given
// to mx_set_split_screen: a smaller line (compared as signed numbers) does
// nothing and sets error_flag 0. A line beyond screen_height means screen_height,
// which hides the area as mx_hide_split_screen does.
void mx_hide_split_screen();
void mx_show_split_screen();
void mx_adjust_split_screen(int16_t line);
// Lays out two pages in the scrollable area; no register is written. The page
// height is the request or half the rows available, the smaller. Returns it.
// Refused a second time in a mode, and for a request of 0 or less (returns 0).
int16_t mx_set_double_buffer(int16_t page_height);
// Stores the rectangle with the corners ordered by signed comparison (so no
// 16-bit overflow can swap them). Touches nothing else, error_flag included.
void mx_set_clip_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// ---------------------------------------------------------------------------
// Pixel
// ---------------------------------------------------------------------------

// None of these reads anything of DisplayState but line_bytes, writes it, or clips.

// Map mask and read map select both to plane x AND 3.
void mx_select_plane(uint16_t x);
// Sets the map mask to plane x AND 3 (one 16-bit output to 3C4h) and stores the
// low byte of colour. The read map select is left as it is.
void mx_put_pixel(uint16_t x, uint16_t y, uint16_t page_offset, uint16_t colour);
// Sets the read map select to plane x AND 3 and returns the byte, 0-255.
uint16_t mx_get_pixel(uint16_t x, uint16_t y, uint16_t page_offset);

// ---------------------------------------------------------------------------
// Bitmap
// ---------------------------------------------------------------------------

// Conversions return 0 when converted, 1 when refused; a refused conversion
// writes nothing. Source and destination are distinct buffers of 2 + width *
// height bytes. Linear to planar refuses a width that is not a multiple of 4;
// planar to linear refuses plane_row_bytes 64 or more (wider than 255 pixels).
// Both refuse an empty bitmap (a width, plane_row_bytes or height of 0).
uint16_t mx_linear_to_planar(const LinearBitmap* source, PlanarBitmap* destination);
uint16_t mx_planar_to_linear(const PlanarBitmap* source, LinearBitmap* destination);

// The draws and the read do not clip. Stored plane k of a bitmap at x goes to
// VGA plane (x + k) mod 4, from byte base + (x mod 4 + k) / 4. The index port is
// written once per call and the data port (map mask, read map) once per plane;
// rows move as 16-bit words and a trailing odd byte. An empty bitmap (a
// plane_row_bytes or height of 0) is drawn as nothing: no port, no memory.
void mx_put_bitmap(uint16_t x, uint16_t y, uint16_t page_offset, const PlanarBitmap* bitmap);
// As mx_put_bitmap, byte by byte, with bytes of colour 0 left unwritten.
void mx_put_masked_bitmap(uint16_t x, uint16_t y, uint16_t page_offset, const PlanarBitmap* bitmap);
// Reads the 4 * plane_row_bytes by height rectangle at (x, y) into `destination`,
// in the order the draws expect. Only the low bytes of plane_row_bytes and
// height count; they are stored as the header even when one is 0, and then
// nothing else is read or written.
void mx_get_bitmap(uint16_t x, uint16_t y, uint16_t plane_row_bytes, uint16_t height,
                   uint16_t page_offset, PlanarBitmap* destination);

// ---------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------

// No palette operation reads or writes DisplayState. Writes to the DAC start at
// the beginning of a vertical retrace and go in groups of 61 colours (41 when
// darkening on the way); after each full group they wait until the retrace bit
// is set. The write index is written before every colour. An empty block is
// written as nothing and without a wait.

// Reads `count` colours from entry `first` after the start of a retrace (also
// for count 0). A count above 255 is taken as 255, all a block can hold.
void mx_get_palette(PaletteBlock* block, uint16_t count, uint16_t first);
void mx_put_palette(const PaletteBlock* block);
// One colour, at once, no wait.
void mx_set_colour(uint16_t index, uint16_t red, uint16_t green, uint16_t blue);
// In memory. direction 0: A B C becomes C A B; otherwise B C A. Blocks of 0 or
// 1 colours stay as they are.
void mx_rotate_palette(PaletteBlock* block, uint16_t direction);
// Copies the header and every component less (255 - level) mod 128, 0 where the
// 8-bit difference has bit 7 set. Returns the OR of all results in the low byte
// and of the greens in the high byte: 0 exactly when the copy is all black
// (also for an empty block). Source and destination may be the same block.
uint16_t mx_darken_palette(const PaletteBlock* source, PaletteBlock* destination, uint16_t level);
// mx_put_palette of what mx_darken_palette would give; the block is not changed.
void mx_put_darkened_palette(const PaletteBlock* block, uint16_t level);
// As mx_get_palette / mx_put_palette on bare triples, count up to 65535.
void mx_get_raw_palette(uint8_t* triples, uint16_t count, uint16_t first);
void mx_put_raw_palette(const uint8_t* triples, uint16_t count, uint16_t first);
// Stores `first` in the block, then mx_put_palette.
void mx_put_palette_at(PaletteBlock* block, uint16_t first);
// As mx_rotate_palette on `count` bare triples.
void mx_rotate_raw_palette(uint8_t* triples, uint16_t direction, uint16_t count);

// ---------------------------------------------------------------------------
// The checked build
// ---------------------------------------------------------------------------

// Every build gives the results documented above for every argument: a mode
// number outside 0-11 makes mx_set_mode return -1, the calls of the split
// screen and double buffering report a refusal in error_flag, a conversion
// refuses with 1, a width below the screen's gives the screen's, addresses
// wrap at 64 KB and a column past a logical row continues on the next row.
// The reported results are the layer's answers, which a program may test
// (mx_set_mode(12, ...) returning -1 is one): no build stops at them.
//
// A build with MX_CHECKED=1 (the host's CMake option MX_CHECKED, on by default
// in Debug builds) also stops the program (pc_abort with status 3) at a call
// that is outside what the layer is for, where nothing is reported and the
// result is seldom what the caller meant, with one line on standard error
// naming the call, its arguments and the fault, such as
//     mx_put_pixel(400, 10, 0, 15): x outside the logical screen 0..319
// These are:
//  - a null bitmap, palette block or colour array, whatever the count;
//  - a pixel or bitmap call (mx_put_pixel, mx_get_pixel, mx_put_bitmap,
//    mx_put_masked_bitmap, mx_get_bitmap) or mx_set_start or mx_page_flip
//    with no graphics mode in force: before the first mx_set_mode, after a
//    refused one (the line names it: a program that does not test the -1
//    stops at its first drawing), or after mx_text_mode;
//  - a pixel, or any pixel of a bitmap drawn or read, outside the logical
//    screen at its page offset: a column past logical_width - 1 (what would
//    continue on the next row), or a row that does not end inside the 64 KB
//    window, whose whole rows from page offset p are 0 to
//    (65536 - p) / line_bytes - 1 (what would wrap to the start of video
//    memory). Empty bitmaps, which draw nothing, pass.
// Nothing else stops: a refused call, x and y of mx_set_start beyond
// max_start_x and max_start_y, and every other argument behave as above.
// An unchecked build (Release, and the DOS program) has none of these tests
// and no cost for them. The checks cost no time on the emulated PC.

// 1 in a checked build.
extern const uint8_t mx_checked_build;
// Set to 1 by a program that draws across the logical screen's edges on
// purpose: the checked build then lets pixels and bitmaps wrap as documented
// for the unchecked one (the other checks stay). 0 at the start.
extern uint8_t mx_allow_wrapping;
