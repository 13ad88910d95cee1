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

#include <cstdint>
#include <vector>

#include "emu/graphics_controller.h"
#include "emu/sequencer.h"

namespace emu {

class VideoMemory {
public:
    static constexpr int kPlanes = 4;
    static constexpr uint32_t kPlaneSize = 0x10000;

    VideoMemory() : bytes_(kPlaneSize * kPlanes, 0) {}

    void cpu_write(uint16_t address, uint8_t value, const Sequencer& seq) {
        ++generation_;
        uint8_t mask = seq.map_mask();
        if (mask == 0x0F && !seq.chain4()) {
            uint8_t* quad = &bytes_[address * 4u];
            quad[0] = quad[1] = quad[2] = quad[3] = value;
            return;
        }
        write_masked(address, value, seq);
    }
    uint8_t cpu_read(uint16_t address, const Sequencer& seq, const GraphicsController& gc) const {
        if (seq.chain4()) return read_chained(address);
        return plane_byte(gc.read_map(), address);
    }

    uint8_t plane_byte(int plane, uint16_t offset) const { return bytes_[offset * 4u + (plane & 3)]; }
    void set_plane_byte(int plane, uint16_t offset, uint8_t value) {
        bytes_[offset * 4u + (plane & 3)] = value;
        ++generation_;
    }
    void clear() {
        bytes_.assign(bytes_.size(), 0);
        ++generation_;
    }
    // Changes whenever any byte may have changed: the scan-out repeats a line
    // without fetching it again only while this stays the same.
    uint64_t generation() const { return generation_; }
    // The four plane bytes at `offset`, planes 0..3 in order.
    const uint8_t* quad(uint16_t offset) const { return &bytes_[offset * 4u]; }
    const uint8_t* data() const { return bytes_.data(); }

private:
    void write_masked(uint16_t address, uint8_t value, const Sequencer& seq);
    uint8_t read_chained(uint16_t address) const;

    std::vector<uint8_t> bytes_;
    uint64_t generation_ = 0;
};

}  // namespace emu
