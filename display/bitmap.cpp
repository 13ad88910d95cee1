// Planar bitmaps: conversions to and from the row-by-row form, opaque and
// colour-0-transparent draws, and reading a screen rectangle.
//
// Stored plane k of a bitmap drawn at x lands in VGA plane (x + k) mod 4. The
// draws keep the plane as a doubled-nibble mask (11h, 22h, 44h, 88h): the
// sequencer uses the low nibble, and the bit rotated out of bit 7 when VGA
// plane 3 is left says that the next plane starts one byte further right.
#include "display/check.h"
#include "display/mx.h"
#include "display/vga.h"

namespace {

constexpr uint16_t converted = 0;
constexpr uint16_t refused = 1;
constexpr uint16_t max_linear_width = 255;
constexpr uint8_t first_plane_mask = 0x11;
constexpr uint8_t mask_carry = 0x80;
constexpr int mask_bits = 8;

bool empty(uint8_t plane_row_bytes, uint8_t height) {
    return plane_row_bytes == 0 || height == 0;
}

// Bytes of one stored plane.
uint16_t plane_size(uint8_t plane_row_bytes, uint8_t height) {
    return static_cast<uint16_t>(plane_row_bytes * height);
}

// Address of the bitmap's top-left byte, x and y unsigned, wrapping at 64 KB.
uint16_t bitmap_base(uint16_t x, uint16_t y, uint16_t page_offset) {
    return static_cast<uint16_t>(page_offset + y * mx_state.line_bytes +
                                 (x >> pixels_per_byte_shift));
}

constexpr uint8_t plane_mask(uint16_t x) {
    return static_cast<uint8_t>(first_plane_mask << (x & plane_bits));
}

// Rotates the mask to the next plane; past plane 3 the start moves a byte right.
constexpr uint8_t next_plane(uint8_t mask, uint16_t* start) {
    if (mask & mask_carry) {
        ++*start;
    }
    return static_cast<uint8_t>(mask << 1 | mask >> (mask_bits - 1));
}

// The planes of a bitmap drawn at x, for each x mod 4: where each stored plane
// begins, counted from the bitmap's base, and its map mask.
struct PlaneMoves {
    PcPlaneMove planes[plane_count];
};

constexpr PlaneMoves plane_moves_at(uint16_t x) {
    PlaneMoves moves{};
    uint16_t start = 0;
    uint8_t mask = plane_mask(x);
    for (PcPlaneMove& plane : moves.planes) {
        plane.offset = start;
        plane.select = mask;
        mask = next_plane(mask, &start);
    }
    return moves;
}

constexpr PlaneMoves plane_moves[plane_count] = {plane_moves_at(0), plane_moves_at(1),
                                                 plane_moves_at(2), plane_moves_at(3)};

// Copies `height` rows of one stored plane byte by byte, each line_bytes below
// the one above, leaving the video byte under a 0 as it is.
const uint8_t* put_plane_masked(uint16_t start, const uint8_t* source, uint8_t row_bytes,
                                uint8_t height) {
    for (uint8_t row = 0; row < height; ++row) {
        for (uint8_t column = 0; column < row_bytes; ++column, ++source) {
            if (*source != 0) {
                pc_vram_write8(static_cast<uint16_t>(start + column), *source);
            }
        }
        start = static_cast<uint16_t>(start + mx_state.line_bytes);
    }
    return source;
}

uint8_t* get_plane(uint16_t start, uint8_t* destination, uint8_t row_bytes, uint8_t height) {
    for (uint8_t row = 0; row < height; ++row) {
        pc_vram_copy_out(destination, start, row_bytes);
        destination += row_bytes;
        start = static_cast<uint16_t>(start + mx_state.line_bytes);
    }
    return destination;
}

}  // namespace

uint16_t mx_linear_to_planar(const LinearBitmap* source, PlanarBitmap* destination) {
    if constexpr (checked_build) {
        check_conversion(Call("mx_linear_to_planar", buffer(source, "bitmap"), buffer(destination, "bitmap")), source,
                         destination);
    }
    if ((source->width & plane_bits) != 0 || source->width == 0 || source->height == 0) {
        return refused;
    }
    destination->plane_row_bytes = static_cast<uint8_t>(source->width >> pixels_per_byte_shift);
    destination->height = source->height;
    const uint16_t n = plane_size(destination->plane_row_bytes, destination->height);
    uint8_t* out = destination->planes;
    for (int plane = 0; plane < plane_count; ++plane) {
        for (uint16_t j = 0; j < n; ++j) {
            *out++ = source->pixels[j * plane_count + plane];
        }
    }
    return converted;
}

uint16_t mx_planar_to_linear(const PlanarBitmap* source, LinearBitmap* destination) {
    if constexpr (checked_build) {
        check_conversion(Call("mx_planar_to_linear", buffer(source, "bitmap"), buffer(destination, "bitmap")), source,
                         destination);
    }
    const uint16_t width = static_cast<uint16_t>(source->plane_row_bytes * plane_count);
    if (width > max_linear_width || empty(source->plane_row_bytes, source->height)) {
        return refused;
    }
    destination->width = static_cast<uint8_t>(width);
    destination->height = source->height;
    const uint16_t n = plane_size(source->plane_row_bytes, source->height);
    const uint8_t* in = source->planes;
    for (int plane = 0; plane < plane_count; ++plane) {
        for (uint16_t j = 0; j < n; ++j) {
            destination->pixels[j * plane_count + plane] = *in++;
        }
    }
    return converted;
}

void mx_put_bitmap(uint16_t x, uint16_t y, uint16_t page_offset, const PlanarBitmap* bitmap) {
    if constexpr (checked_build) {
        check_draw(Call("mx_put_bitmap", coordinate(x), coordinate(y), unsigned_value(page_offset),
                        drawn(bitmap)),
                   x, y, page_offset, bitmap);
    }
    const uint8_t row_bytes = bitmap->plane_row_bytes;
    const uint8_t height = bitmap->height;
    if (empty(row_bytes, height)) {
        return;
    }
    pc_out8(sequencer_index_port, sequencer_map_mask);
    pc_vram_copy_in_planes(sequencer_data_port, plane_moves[x & plane_bits].planes, plane_count,
                           bitmap_base(x, y, page_offset), bitmap->planes, row_bytes, height,
                           mx_state.line_bytes);
}

void mx_put_masked_bitmap(uint16_t x, uint16_t y, uint16_t page_offset,
                          const PlanarBitmap* bitmap) {
    if constexpr (checked_build) {
        check_draw(Call("mx_put_masked_bitmap", coordinate(x), coordinate(y), unsigned_value(page_offset),
                        drawn(bitmap)),
                   x, y, page_offset, bitmap);
    }
    if (empty(bitmap->plane_row_bytes, bitmap->height)) {
        return;
    }
    uint16_t start = bitmap_base(x, y, page_offset);
    uint8_t mask = plane_mask(x);
    const uint8_t* source = bitmap->planes;
    pc_out8(sequencer_index_port, sequencer_map_mask);
    for (int plane = 0; plane < plane_count; ++plane) {
        pc_out8(sequencer_data_port, mask);
        source = put_plane_masked(start, source, bitmap->plane_row_bytes, bitmap->height);
        mask = next_plane(mask, &start);
    }
}

void mx_get_bitmap(uint16_t x, uint16_t y, uint16_t plane_row_bytes, uint16_t height,
                   uint16_t page_offset, PlanarBitmap* destination) {
    if constexpr (checked_build) {
        const Call call("mx_get_bitmap", coordinate(x), coordinate(y), unsigned_value(plane_row_bytes),
                        unsigned_value(height), unsigned_value(page_offset), buffer(destination, "bitmap"));
        check_not_null(call, destination, "null bitmap");
        check_mode(call);
        check_area(call, x, y, page_offset, static_cast<uint16_t>((plane_row_bytes & low_byte) * plane_count),
                   height & low_byte);
    }
    destination->plane_row_bytes = static_cast<uint8_t>(plane_row_bytes & low_byte);
    destination->height = static_cast<uint8_t>(height & low_byte);
    if (empty(destination->plane_row_bytes, destination->height)) {
        return;
    }
    uint16_t start = bitmap_base(x, y, page_offset);
    uint16_t read_plane = x & plane_bits;
    uint8_t mask = plane_mask(x);
    uint8_t* out = destination->planes;
    pc_out8(graphics_index_port, graphics_read_map);
    for (int plane = 0; plane < plane_count; ++plane) {
        pc_out8(graphics_data_port, static_cast<uint8_t>(read_plane));
        out = get_plane(start, out, destination->plane_row_bytes, destination->height);
        read_plane = (read_plane + 1) & plane_bits;
        mask = next_plane(mask, &start);
    }
}
