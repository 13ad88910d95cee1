#include "emu/video_memory.h"

namespace emu {

void VideoMemory::write_masked(uint16_t address, uint8_t value, const Sequencer& seq) {
    if (seq.chain4()) {
        // The plane is the address's low bits, and it must also be enabled.
        int plane = address & kChain4PlaneBits;
        if (seq.map_mask() & (1 << plane))
            set_plane_byte(plane, static_cast<uint16_t>(address & ~kChain4PlaneBits), value);
        return;
    }
    uint8_t* quad = &bytes_[address * 4u];
    uint8_t mask = seq.map_mask();
    for (int plane = 0; plane < kPlanes; ++plane)
        if (mask & (1 << plane)) quad[plane] = value;
}

void VideoMemory::write_run_masked(uint16_t address, const uint8_t* source, uint32_t count,
                                   const Sequencer& seq) {
    for (uint32_t i = 0; i < count; ++i) cpu_write(static_cast<uint16_t>(address + i), source[i], seq);
}

void VideoMemory::cpu_write_rows(uint16_t address, const uint8_t* source, uint32_t count, uint32_t rows,
                                 uint16_t stride, const Sequencer& seq) {
    const int plane = seq.single_plane();
    if (plane < 0 || count == 0 || rows == 0) return write_rows_masked(address, source, count, rows, stride, seq);
    // One plane: a stamp for all the rows, then the bytes.
    ++generation_;
    const uint32_t span = (rows - 1) * stride + count;  // addresses from the first row's start to the last's end
    if (stride > kBlockSize || address + span > kPlaneSize) {
        // Rows that wrap at 64 KB or lie more than a block apart.
        write_plane_rows_one_by_one(plane, address, source, count, rows, stride);
        return;
    }
    // Rows less than a block apart leave no block between them untouched:
    // the blocks the rectangle spans are exactly those its rows write.
    stamp_run(address, span);
    write_plane_rows(bytes_.data() + plane + address * 4u, source, count, rows, stride);
}

// The bitmaps' rows are a few bytes each: a plane byte every fourth byte of
// the interleaved memory. A letter's row is one word, stored in two moves.
void VideoMemory::write_plane_rows(uint8_t* out, const uint8_t* source, uint32_t count, uint32_t rows,
                                   uint16_t stride) {
    const size_t step = static_cast<size_t>(stride) * kPlanes;
    if (count == 2) {
        for (; rows != 0; --rows, source += 2, out += step) {
            out[0] = source[0];
            out[kPlanes] = source[1];
        }
        return;
    }
    for (; rows != 0; --rows, source += count, out += step)
        for (uint32_t i = 0; i < count; ++i) out[i * kPlanes] = source[i];
}

// Several planes, none, or chain-4: each byte as cpu_write would.
void VideoMemory::write_rows_masked(uint16_t address, const uint8_t* source, uint32_t count, uint32_t rows,
                                    uint16_t stride, const Sequencer& seq) {
    for (; rows != 0; --rows, source += count, address = static_cast<uint16_t>(address + stride))
        cpu_write_run(address, source, count, seq);
}

void VideoMemory::write_plane_rows_one_by_one(int plane, uint16_t address, const uint8_t* source, uint32_t count,
                                            uint32_t rows, uint16_t stride) {
    uint8_t* base = bytes_.data() + plane;
    for (; rows != 0; --rows, source += count, address = static_cast<uint16_t>(address + stride)) {
        stamp_run(address, count);
        for (uint32_t i = 0; i < count; ++i) base[static_cast<uint16_t>(address + i) * 4u] = source[i];
    }
}

void VideoMemory::cpu_fill_run(uint16_t address, uint16_t word, uint32_t words, const Sequencer& seq) {
    const uint8_t pair[2] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
    for (uint32_t i = 0; i < words; ++i) cpu_write_run(static_cast<uint16_t>(address + 2 * i), pair, 2, seq);
}

uint8_t VideoMemory::read_chained(uint16_t address) const {
    return plane_byte(address & kChain4PlaneBits, static_cast<uint16_t>(address & ~kChain4PlaneBits));
}

}  // namespace emu
