// VGA sequencer: index port 3C4h, data port 3C5h, registers 00h-04h.
//
// Emulated: the map mask (which planes a CPU write reaches), chain-4 (the
// CPU address's low two bits pick the plane, as the BIOS mode 13h uses it),
// the character clock width (8 or 9 dots) and the dot clock divide, both of
// which change the line length, and screen off (the scan-out shows black).
// Not emulated: the reset register has no effect beyond being stored (the
// emulated memory never loses its contents), character map select, odd/even
// CPU addressing (only reachable at B800h, outside the emulated window).
#pragma once

#include <array>
#include <cstdint>

#include "emu/write_effect.h"

namespace emu {

namespace port {
inline constexpr uint16_t kSequencerIndex = 0x3C4;
inline constexpr uint16_t kSequencerData = 0x3C5;
}  // namespace port

namespace seq {
inline constexpr uint8_t kReset = 0x00;         // bits 0-1: asynchronous/synchronous reset (active low)
inline constexpr uint8_t kClockingMode = 0x01;  // bit 0: 8-dot chars, bit 3: dot clock / 2, bit 5: screen off
inline constexpr uint8_t kMapMask = 0x02;       // bits 0-3: planes written by the CPU
inline constexpr uint8_t kCharMapSelect = 0x03;
inline constexpr uint8_t kMemoryMode = 0x04;  // bit 3: chain-4, bit 2: odd/even off, bit 1: extended memory
inline constexpr uint8_t kCount = 5;

inline constexpr uint8_t kEightDotChars = 0x01;
inline constexpr uint8_t kDotClockHalf = 0x08;
inline constexpr uint8_t kScreenOff = 0x20;
inline constexpr uint8_t kChain4 = 0x08;
}  // namespace seq

class Sequencer {
public:
    void write_index(uint8_t index) { index_ = index; }
    uint8_t read_index() const { return index_; }
    // What writing `value` at the data port would do: the map mask is the
    // processor's side (none); the clocking mode's character width and dot
    // clock divide are the timing.
    WriteEffect data_write_effect(uint8_t value) const {
        // No register there: the write is lost.
        if (index_ >= seq::kCount || index_ == seq::kMapMask || regs_[index_] == value) return WriteEffect::kNone;
        const bool timing = index_ == seq::kClockingMode &&
                            ((regs_[index_] ^ value) & (seq::kEightDotChars | seq::kDotClockHalf)) != 0;
        return timing ? WriteEffect::kTiming : WriteEffect::kPicture;
    }
    void write_data(uint8_t value) {
        if (index_ >= seq::kCount) return;
        if (index_ != seq::kMapMask && regs_[index_] != value) ++version_;
        regs_[index_] = value;
        update_single_plane();
    }
    uint8_t read_data() const { return reg(index_); }

    uint8_t reg(uint8_t index) const { return index < seq::kCount ? regs_[index] : 0xFF; }
    void set_reg(uint8_t index, uint8_t value) {
        if (index >= seq::kCount) return;
        regs_[index] = value;
        update_single_plane();
        ++version_;
    }
    // Steps with every write that may change the picture.
    uint64_t version() const { return version_; }
    // The one plane a CPU write reaches with chain-4 off, or -1 (none, several,
    // or chain-4 on): the planar draws' usual case, looked up once per write.
    int single_plane() const { return single_plane_; }

    uint8_t map_mask() const { return regs_[seq::kMapMask] & 0x0F; }
    bool chain4() const { return (regs_[seq::kMemoryMode] & seq::kChain4) != 0; }
    bool screen_off() const { return (regs_[seq::kClockingMode] & seq::kScreenOff) != 0; }
    // Dots per character clock as the CRT controller counts them.
    int char_dots() const {
        int dots = (regs_[seq::kClockingMode] & seq::kEightDotChars) ? 8 : 9;
        return (regs_[seq::kClockingMode] & seq::kDotClockHalf) ? dots * 2 : dots;
    }

private:
    void update_single_plane();

    uint8_t index_ = 0;
    int single_plane_ = -1;
    uint64_t version_ = 0;
    std::array<uint8_t, seq::kCount> regs_{0x03, 0x01, 0x0F, 0x00, 0x0E};
};

}  // namespace emu
