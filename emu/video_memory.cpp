#include "emu/video_memory.h"

namespace emu {

namespace {
constexpr uint16_t kChain4PlaneBits = 0x0003;
}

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
    if (plane < 0 || count == 0) {
        for (; rows != 0; --rows, source += count, address = static_cast<uint16_t>(address + stride))
            cpu_write_run(address, source, count, seq);
        return;
    }
    // One plane: a stamp for all the rows, then the bytes.
    ++generation_;
    uint8_t* base = bytes_.data() + plane;
    for (; rows != 0; --rows, source += count, address = static_cast<uint16_t>(address + stride)) {
        if (count > kBlockSize || address + count > kPlaneSize) {
            stamp_run(address, count);
            for (uint32_t i = 0; i < count; ++i) base[static_cast<uint16_t>(address + i) * 4u] = source[i];
            continue;
        }
        // A row within the segment and at most a block long touches the
        // blocks of its first and last byte.
        block_stamps_[address >> kBlockShift] = generation_;
        block_stamps_[(address + count - 1) >> kBlockShift] = generation_;
        uint8_t* out = base + address * 4u;
        for (uint32_t i = 0; i < count; ++i) out[i * 4u] = source[i];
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
