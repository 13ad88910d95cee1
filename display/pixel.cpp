// Single pixels: pixel (x, y) of the area at page_offset is in plane x AND 3 at
// byte page_offset + y * line_bytes + x div 4 (16-bit, wrapping at 64 KB).
#include "display/check.h"
#include "display/mx.h"
#include "display/vga.h"

namespace {

uint16_t pixel_address(uint16_t x, uint16_t y, uint16_t page_offset) {
    return static_cast<uint16_t>(page_offset + y * mx_state.line_bytes +
                                 (x >> pixels_per_byte_shift));
}

// Sequencer map mask: writes reach plane x AND 3 only.
void enable_write_plane(uint16_t x) {
    write_indexed(sequencer_index_port, sequencer_map_mask,
                  static_cast<uint8_t>(1 << (x & plane_bits)));
}

// Graphics controller read map select: reads return plane x AND 3.
void select_read_plane(uint16_t x) {
    write_indexed(graphics_index_port, graphics_read_map, static_cast<uint8_t>(x & plane_bits));
}

}  // namespace

void mx_select_plane(uint16_t x) {
    enable_write_plane(x);
    select_read_plane(x);
}

void mx_put_pixel(uint16_t x, uint16_t y, uint16_t page_offset, uint16_t colour) {
    if constexpr (checked_build) {
        const Call call("mx_put_pixel", coordinate(x), coordinate(y), unsigned_value(page_offset),
                        unsigned_value(colour));
        check_mode(call);
        check_area(call, x, y, page_offset, 1, 1);
    }
    const uint16_t address = pixel_address(x, y, page_offset);
    enable_write_plane(x);
    pc_vram_write8(address, static_cast<uint8_t>(colour & low_byte));
}

uint16_t mx_get_pixel(uint16_t x, uint16_t y, uint16_t page_offset) {
    if constexpr (checked_build) {
        const Call call("mx_get_pixel", coordinate(x), coordinate(y), unsigned_value(page_offset));
        check_mode(call);
        check_area(call, x, y, page_offset, 1, 1);
    }
    const uint16_t address = pixel_address(x, y, page_offset);
    select_read_plane(x);
    return pc_vram_read8(address);
}
