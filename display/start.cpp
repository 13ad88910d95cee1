// The display start address with pixel panning, page flipping, the double-buffer
// layout and the clip rectangle.
#include "display/check.h"
#include "display/internal.h"
#include "display/mx.h"
#include "display/vga.h"

namespace {

constexpr uint8_t refused = 1;
constexpr uint16_t page_count = 2;

// Byte address of row y of the area at `base`, wrapping at 64 KB.
uint16_t row_address(uint16_t y, uint16_t base) {
    // Wraps at 64 KB through the uint16_t cast; with line_bytes 80, row 10 of an area at 16000 is
    // byte 16800.
    return static_cast<uint16_t>(y * mx_state.line_bytes + base);
}

// With a double buffer the rows are counted from the page now shown; otherwise from
// main_page_offset, which lies past any split area.
uint16_t scrollable_base() {
    return mx_state.double_buffer_active == 1 ? mx_state.visible_page_offset
                                              : mx_state.main_page_offset;
}

// Adds the byte column of x and shows the result panned to x's pixel.
void show_from(uint16_t address, uint16_t x) {
    // The start address moves in whole bytes of four pixels and panning covers the rest: x = 13
    // gives byte 3 and pel_pan_table[1] = 2.
    mx_state.start_x_byte = static_cast<uint16_t>(x >> pixels_per_byte_shift);
    write_start_address(static_cast<uint16_t>(address + mx_state.start_x_byte), x);
}

// Records the coordinates of the flip along with the exchanged offsets.
void swap_pages(uint16_t x, uint16_t y) {
    const uint16_t shown = mx_state.hidden_page_offset;
    mx_state.hidden_page_offset = mx_state.visible_page_offset;
    mx_state.visible_page_offset = shown;
    mx_state.visible_page ^= 1;
    mx_state.flip_x = x;
    mx_state.flip_y = y;
}

}  // namespace

void write_start_address(uint16_t address, uint16_t x) {
    // Waiting here resets the attribute flip-flop, so the attribute write below is taken as an
    // index, and the start address is written outside blanking.
    wait_display_active();
    write_indexed(crtc_index_port, crtc_start_low, static_cast<uint8_t>(address & low_byte));
    write_indexed(crtc_index_port, crtc_start_high, static_cast<uint8_t>(address >> byte_bits));
    pc_out8(attribute_port, attribute_palette_source | attribute_pel_panning);
    pc_out8(attribute_port, pel_pan_table[x & plane_bits]);
    // Returns only at the start of a vertical retrace.
    wait_vertical_retrace();
    mx_state.error_flag = 0;
}

void mx_set_start(uint16_t x, uint16_t y) {
    if constexpr (checked_build) check_mode(Call("mx_set_start", coordinate(x), coordinate(y)));
    show_from(row_address(y, scrollable_base()), x);
}

void mx_page_flip(uint16_t x, uint16_t y) {
    if constexpr (checked_build) check_mode(Call("mx_page_flip", coordinate(x), coordinate(y)));
    if (mx_state.double_buffer_active == 1) {
        swap_pages(x, y);
    }
    // After a swap, scrollable_base gives the page just made visible.
    show_from(row_address(y, scrollable_base()), x);
}

int16_t mx_set_double_buffer(int16_t page_height) {
    DisplayState& s = mx_state;
    // Refused once a double buffer is active or for a height of 0 or less; 0 is returned then.
    if (s.double_buffer_active != 0 || page_height <= 0) {
        s.error_flag = refused;
        return 0;
    }
    s.visible_page = 0;
    const int16_t half = static_cast<int16_t>(s.logical_height >> 1);
    // Each page gets at most half of the logical height: with 409 rows and 300 asked for, pages
    // are 204 rows.
    const int16_t height = half < page_height ? half : page_height;
    s.logical_height = static_cast<uint16_t>(height);
    // The clip bottom is only ever raised here, never lowered.
    if (height > s.clip_bottom) {
        s.clip_bottom = height;
    }
    const uint16_t page_bytes = static_cast<uint16_t>(height * s.line_bytes);
    s.visible_page_offset = s.main_page_offset;
    s.second_page_offset = static_cast<uint16_t>(s.main_page_offset + page_bytes);
    s.hidden_page_offset = s.second_page_offset;
    // With main at 0, line_bytes 80 and 204 rows, pages are 16320 bytes, the second at 16320 and
    // free memory from 32640.
    s.free_offset = static_cast<uint16_t>(s.main_page_offset + page_count * page_bytes);
    s.double_buffer_active = 1;
    // Rows taken by the split area leave more room for the start row.
    s.max_start_y = static_cast<int16_t>(height - s.screen_height + s.split_height);
    s.error_flag = 0;
    return height;
}

void mx_set_clip_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    // Orders the corners so left <= right and top <= bottom; the values are not clamped to the
    // screen.
    mx_state.clip_left = x2 < x1 ? x2 : x1;
    mx_state.clip_right = x2 < x1 ? x1 : x2;
    mx_state.clip_top = y2 < y1 ? y2 : y1;
    mx_state.clip_bottom = y2 < y1 ? y1 : y2;
}
