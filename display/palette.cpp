// Palette blocks: runs of DAC colours read, written in retrace-paced groups,
// set one by one, rotated and darkened. DAC indices wrap at 256.
//
// Writes start at the beginning of a vertical retrace and go out in groups;
// before each further group the writer waits until the retrace bit is set, so
// that every group begins while the display is in vertical retrace. The DAC
// index is written before every colour.
#include "display/check.h"
#include "display/mx.h"
#include "display/vga.h"

namespace {

constexpr int components = 3;              // red, green, blue
constexpr int green = 1;
constexpr uint16_t colours_per_group = 61;
constexpr uint16_t darkened_colours_per_group = 41;  // each colour costs more work
constexpr uint16_t max_block_colours = 255;
constexpr uint8_t max_level = 255;
constexpr uint8_t amount_bits = 0x7F;
constexpr uint8_t negative_bit = 0x80;
constexpr int high_byte_shift = 8;

// How much `level` takes off every component: 255 - level, modulo 128.
uint8_t darken_amount(uint16_t level) {
    // Takes only the low byte of level, so 255 gives 0, 200 gives 55, 100 gives 155 & 7Fh = 27,
    // and 0 gives 255 & 7Fh = 127.
    return static_cast<uint8_t>((max_level - (level & low_byte)) & amount_bits);
}

// A component less `amount`, 0 where the 8-bit difference turns negative.
uint8_t darken(uint8_t component, uint8_t amount) {
    // Bit 7 of the 8-bit difference decides: 40 less 55 wraps to 241, bit 7 set, so 0; 63 less 27
    // gives 36. A component of 128 or more comes out 0 even for amount 0.
    const uint8_t result = static_cast<uint8_t>(component - amount);
    return (result & negative_bit) ? 0 : result;
}

// The DAC read index advances by itself after each three components, so it is written once; the
// wait comes first even when count is 0.
void read_colours(uint8_t* triples, uint16_t count, uint8_t first) {
    wait_vertical_retrace();
    pc_out8(dac_read_index_port, first);
    for (uint16_t i = 0; i < count; ++i) {
        for (int c = 0; c < components; ++c) {
            *triples++ = pc_in8(dac_data_port);
        }
    }
}

// Counts a colour written and pauses for the retrace after each full group.
uint16_t pace(uint16_t written_in_group, uint16_t group) {
    // Returns the new count within the group. After the group-th colour it pauses until the
    // retrace bit is set and starts again at 0, also after a final group that ends the block.
    if (++written_in_group < group) {
        return written_in_group;
    }
    wait_retrace_pause();
    return 0;
}

// Writes `count` colours from entry `first` on, as they are or, when
// `darkened`, each component darkened by `amount` on its way.
void write_colours(const uint8_t* triples, uint16_t count, uint8_t first, bool darkened,
                   uint8_t amount) {
    // An empty block returns before the retrace wait, so it costs no frame.
    if (count == 0) {
        return;
    }
    // A full block of 255 colours pauses 4 times plain (4 x 61 = 244, then 11) and 6 times
    // darkened (6 x 41 = 246, then 9).
    const uint16_t group = darkened ? darkened_colours_per_group : colours_per_group;
    wait_vertical_retrace();
    // index is 8-bit, so a run from 250 of 10 colours writes entries 250-255 and then 0-3.
    uint8_t index = first;
    uint16_t in_group = 0;
    for (uint16_t i = 0; i < count; ++i, ++index) {
        pc_out8(dac_write_index_port, index);
        for (int c = 0; c < components; ++c, ++triples) {
            // Darkening happens here on the way out, so the source triples are never changed.
            pc_out8(dac_data_port, darkened ? darken(*triples, amount) : *triples);
        }
        in_group = pace(in_group, group);
    }
}

void copy_triple(uint8_t* to, const uint8_t* from) {
    for (int c = 0; c < components; ++c) {
        to[c] = from[c];
    }
}

}  // namespace

void mx_get_palette(PaletteBlock* block, uint16_t count, uint16_t first) {
    if constexpr (checked_build) {
        check_not_null(Call("mx_get_palette", buffer(block, "block"), unsigned_value(count), unsigned_value(first)),
                       block, "null palette block");
    }
    // block->count is 8-bit and colours holds 255 triples, so a larger count is cut to 255 before
    // anything is read.
    if (count > max_block_colours) {
        count = max_block_colours;
    }
    block->first = static_cast<uint8_t>(first & low_byte);
    block->count = static_cast<uint8_t>(count);
    read_colours(block->colours, count, block->first);
}

void mx_put_palette(const PaletteBlock* block) {
    if constexpr (checked_build) {
        check_not_null(Call("mx_put_palette", buffer(block, "block")), block, "null palette block");
    }
    write_colours(block->colours, block->count, block->first, false, 0);
}

void mx_set_colour(uint16_t index, uint16_t red, uint16_t green, uint16_t blue) {
    // No retrace wait; each argument keeps only its low byte.
    pc_out8(dac_write_index_port, static_cast<uint8_t>(index & low_byte));
    pc_out8(dac_data_port, static_cast<uint8_t>(red & low_byte));
    pc_out8(dac_data_port, static_cast<uint8_t>(green & low_byte));
    pc_out8(dac_data_port, static_cast<uint8_t>(blue & low_byte));
}

void mx_rotate_palette(PaletteBlock* block, uint16_t direction) {
    if constexpr (checked_build) {
        check_not_null(Call("mx_rotate_palette", buffer(block, "block"), unsigned_value(direction)), block,
                       "null palette block");
    }
    mx_rotate_raw_palette(block->colours, direction, block->count);
}

uint16_t mx_darken_palette(const PaletteBlock* source, PaletteBlock* destination,
                           uint16_t level) {
    if constexpr (checked_build) {
        const Call call("mx_darken_palette", buffer(source, "block"), buffer(destination, "block"),
                        unsigned_value(level));
        check_not_null(call, source, "null source palette block");
        check_not_null(call, destination, "null destination palette block");
    }
    // amount and count are taken before the header is written, so a destination that is the source
    // block reads unchanged values.
    const uint8_t amount = darken_amount(level);
    const uint8_t count = source->count;
    destination->first = source->first;
    destination->count = count;
    uint8_t any = 0;
    uint8_t any_green = 0;
    // i is 16-bit because count * 3 reaches 765, past 8 bits.
    for (uint16_t i = 0; i < count * components; ++i) {
        const uint8_t component = darken(source->colours[i], amount);
        destination->colours[i] = component;
        any |= component;
        // Component 1 of each triple is green: with only a green of 5 left anywhere, the result is
        // 0505h.
        if (i % components == green) {
            any_green |= component;
        }
    }
    return static_cast<uint16_t>(any_green << high_byte_shift | any);
}

void mx_put_darkened_palette(const PaletteBlock* block, uint16_t level) {
    if constexpr (checked_build) {
        check_not_null(Call("mx_put_darkened_palette", buffer(block, "block"), unsigned_value(level)), block,
                       "null palette block");
    }
    write_colours(block->colours, block->count, block->first, true, darken_amount(level));
}

void mx_get_raw_palette(uint8_t* triples, uint16_t count, uint16_t first) {
    if constexpr (checked_build) {
        check_not_null(Call("mx_get_raw_palette", buffer(triples, "colours"), unsigned_value(count),
                            unsigned_value(first)),
                       triples, "null colours");
    }
    // count is not limited here: the caller's array must hold 3 * count bytes.
    read_colours(triples, count, static_cast<uint8_t>(first & low_byte));
}

void mx_put_raw_palette(const uint8_t* triples, uint16_t count, uint16_t first) {
    if constexpr (checked_build) {
        check_not_null(Call("mx_put_raw_palette", buffer(triples, "colours"), unsigned_value(count),
                            unsigned_value(first)),
                       triples, "null colours");
    }
    write_colours(triples, count, static_cast<uint8_t>(first & low_byte), false, 0);
}

void mx_put_palette_at(PaletteBlock* block, uint16_t first) {
    if constexpr (checked_build) {
        check_not_null(Call("mx_put_palette_at", buffer(block, "block"), unsigned_value(first)), block,
                       "null palette block");
    }
    // The block's own first is overwritten, so later puts of this block also start here.
    block->first = static_cast<uint8_t>(first & low_byte);
    mx_put_palette(block);
}

void mx_rotate_raw_palette(uint8_t* triples, uint16_t direction, uint16_t count) {
    if constexpr (checked_build) {
        check_not_null(Call("mx_rotate_raw_palette", buffer(triples, "colours"), unsigned_value(direction),
                            unsigned_value(count)),
                       triples, "null colours");
    }
    // Zero or one colour has nothing to rotate.
    if (count < 2) {
        return;
    }
    uint8_t saved[components];
    uint8_t* last = triples + (count - 1) * components;
    // Nonzero direction moves each colour one place toward the front, A B C to B C A; copying
    // upward reads every triple before it is overwritten, and the saved first colour goes last.
    if (direction != 0) {
        copy_triple(saved, triples);
        for (uint8_t* colour = triples; colour < last; colour += components) {
            copy_triple(colour, colour + components);
        }
        copy_triple(last, saved);
    } else {
        // Direction 0 copies downward from the end, so the saved last colour lands first: A B C
        // becomes C A B.
        copy_triple(saved, last);
        for (uint8_t* colour = last; colour > triples; colour -= components) {
            copy_triple(colour, colour - components);
        }
        copy_triple(triples, saved);
    }
}
