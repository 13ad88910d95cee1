// VGA video memory: 256 KB in four planes of 64 KB, and the CPU's view of it
// through the 64 KB window at A000h.
//
// Storage is interleaved: the four plane bytes of one address lie next to
// each other (planes 0, 1, 2, 3), which is exactly the order in which byte
// mode scan-out shows them (4 pixels per character clock), so a scan line is
// one block copy.
//
// CPU access, emulated:
// - chain-4 off (sequencer 04h bit 3 = 0): a byte written at x goes to offset x
//   of every plane enabled in the map mask; a read returns offset x of the
//   plane chosen by the graphics controller's read map select.
// - chain-4 on (the BIOS mode 13h): the address's low two bits select the
//   plane and the plane offset is the address with those bits cleared, as on
//   the IBM VGA (the CRT controller's doubleword mode reads it back that way).
// Word access is two byte accesses, at x and x + 1 (wrapping at 64 KB).
// Not emulated: write modes 1-3, latches, set/reset, the bit mask (see
// graphics_controller.h); odd/even addressing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "emu/graphics_controller.h"
#include "emu/sequencer.h"

namespace emu {

class VideoMemory {
public:
    static constexpr int kPlanes = 4;
    static constexpr uint32_t kPlaneSize = 0x10000;
    static constexpr uint16_t kChain4PlaneBits = 0x0003;  // the address bits that pick the plane with chain-4 on

    // The plane addresses that a CPU write of `count` bytes from `address` may
    // reach, chain-4 on or off: with chain-4 on a byte lands at its address
    // with the low two bits cleared, so up to three addresses lower.
    struct Span {
        uint16_t from;
        uint32_t count;
    };
    static constexpr Span cpu_write_reach(uint16_t address, uint32_t count) {
        return Span{static_cast<uint16_t>(address - kChain4PlaneBits), count + kChain4PlaneBits};
    }

    VideoMemory() : bytes_(kPlaneSize * kPlanes, 0) {}

    void cpu_write(uint16_t address, uint8_t value, const Sequencer& seq) {
        touch(address);
        uint8_t mask = seq.map_mask();
        if (mask == 0x0F && !seq.chain4()) {
            uint8_t* quad = &bytes_[address * 4u];
            quad[0] = quad[1] = quad[2] = quad[3] = value;
            return;
        }
        write_masked(address, value, seq);
    }
    // `count` bytes written at address, address + 1, ... (wrapping at 64 KB),
    // each as cpu_write would.
    void cpu_write_run(uint16_t address, const uint8_t* source, uint32_t count, const Sequencer& seq) {
        const int plane = seq.single_plane();
        if (plane < 0) return write_run_masked(address, source, count, seq);
        if (count == 0) return;
        touch_run(address, count);
        uint8_t* base = bytes_.data() + plane;
        for (uint32_t i = 0; i < count; ++i) base[static_cast<uint16_t>(address + i) * 4u] = source[i];
    }
    // `rows` runs of `count` bytes from `source`, the first at `address` and
    // each `stride` addresses below the one before, as cpu_write_run would.
    void cpu_write_rows(uint16_t address, const uint8_t* source, uint32_t count, uint32_t rows, uint16_t stride,
                        const Sequencer& seq);
    void cpu_fill_run(uint16_t address, uint16_t word, uint32_t words, const Sequencer& seq);
    uint8_t cpu_read(uint16_t address, const Sequencer& seq, const GraphicsController& gc) const {
        if (seq.chain4()) return read_chained(address);
        return plane_byte(gc.read_map(), address);
    }

    uint8_t plane_byte(int plane, uint16_t offset) const { return bytes_[offset * 4u + (plane & 3)]; }
    void set_plane_byte(int plane, uint16_t offset, uint8_t value) {
        touch(offset);
        bytes_[offset * 4u + (plane & 3)] = value;
    }
    void clear() {
        bytes_.assign(bytes_.size(), 0);
        ++generation_;
        block_stamps_.fill(generation_);
    }
    // A counter that every write steps: the scan-out keeps a line it already
    // holds while no block it shows has been written after its stamp.
    uint64_t generation() const { return generation_; }
    // The newest stamp of the blocks holding `count` addresses from `address`
    // (wrapping at 64 KB).
    uint64_t newest_write(uint16_t address, uint32_t count) const {
        unsigned block = address >> kBlockShift;
        const unsigned last = static_cast<uint16_t>(address + count - 1) >> kBlockShift;
        uint64_t newest = block_stamps_[block];
        while (block != last) {
            block = (block + 1) % kBlocks;
            newest = std::max(newest, block_stamps_[block]);
        }
        return newest;
    }
    // The four plane bytes at `offset`, planes 0..3 in order.
    const uint8_t* quad(uint16_t offset) const { return &bytes_[offset * 4u]; }
    const uint8_t* data() const { return bytes_.data(); }

private:
    void write_masked(uint16_t address, uint8_t value, const Sequencer& seq);
    void write_run_masked(uint16_t address, const uint8_t* source, uint32_t count, const Sequencer& seq);
    uint8_t read_chained(uint16_t address) const;
    [[gnu::noinline]] void write_rows_masked(uint16_t address, const uint8_t* source, uint32_t count, uint32_t rows,
                                             uint16_t stride, const Sequencer& seq);
    static void write_plane_rows(uint8_t* out, const uint8_t* source, uint32_t count, uint32_t rows,
                                 uint16_t stride);
    void write_plane_rows_one_by_one(int plane, uint16_t address, const uint8_t* source, uint32_t count,
                                   uint32_t rows, uint16_t stride);

    static constexpr int kBlockShift = 8;  // 256 addresses per block
    static constexpr unsigned kBlocks = kPlaneSize >> kBlockShift;
    static constexpr uint32_t kBlockSize = 1u << kBlockShift;
    void touch(uint16_t address) { block_stamps_[address >> kBlockShift] = ++generation_; }
    void touch_run(uint16_t address, uint32_t count) {
        ++generation_;
        stamp_run(address, count);
    }
    // The blocks of `count` addresses from `address` take the current generation.
    void stamp_run(uint16_t address, uint32_t count) {
        const unsigned first = address >> kBlockShift;
        const unsigned last = static_cast<uint16_t>(address + count - 1) >> kBlockShift;
        if (count >= kPlaneSize) {
            block_stamps_.fill(generation_);
        } else if (first <= last) {
            std::fill(&block_stamps_[first], &block_stamps_[last] + 1, generation_);
        } else {  // across the end of the 64 KB
            std::fill(&block_stamps_[first], block_stamps_.end(), generation_);
            std::fill(block_stamps_.begin(), &block_stamps_[last] + 1, generation_);
        }
    }

    std::vector<uint8_t> bytes_;
    uint64_t generation_ = 0;
    std::array<uint64_t, kBlocks> block_stamps_{};
};

}  // namespace emu
