// VGA DAC (RAMDAC): 256 colours of three six-bit components.
// Port 3C8h: write index; 3C7h: read index (write) / DAC state (read);
// 3C9h: data, red, green, blue in turn, the index stepping by one after every
// third component; 3C6h: pel mask.
//
// Emulated: separate read and write positions as a program sees them: after a
// write index N, reads start at N - 1 (as on common cards); after a read index
// N they start at N. Writes are masked to six bits. A change counter lets the
// scan-out notice a new palette cheaply.
// Not emulated: the pel mask is stored but not applied to the picture; the
// eight-bit DAC mode of later cards.
#pragma once

#include <array>
#include <cstdint>

#include "emu/write_effect.h"

namespace emu {

namespace port {
inline constexpr uint16_t kDacPelMask = 0x3C6;
inline constexpr uint16_t kDacReadIndex = 0x3C7;
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
}  // namespace port

class Dac {
public:
    static constexpr int kEntries = 256;
    static constexpr uint8_t kComponentMask = 0x3F;
    static constexpr uint8_t kStateRead = 0x03;  // 3C7h read: the last index written was the read index
    static constexpr uint8_t kStateWrite = 0x00;

    void set_write_index(uint8_t index);
    void set_read_index(uint8_t index);
    // What writing `value` at the data port would do: the picture when the
    // component changes.
    WriteEffect data_write_effect(uint8_t value) const {
        return colors_[write_index_ * 3 + write_component_] != (value & kComponentMask) ? WriteEffect::kPicture
                                                                                           : WriteEffect::kNone;
    }
    void write_data(uint8_t value);
    uint8_t read_data();
    uint8_t write_index() const { return write_index_; }
    uint8_t write_component() const { return write_component_; }  // 0 red, 1 green, 2 blue
    uint8_t state() const { return state_; }
    void set_pel_mask(uint8_t mask) { pel_mask_ = mask; }
    uint8_t pel_mask() const { return pel_mask_; }

    uint8_t component(uint8_t entry, int c) const { return colors_[entry * 3 + c]; }
    void set_color(uint8_t entry, uint8_t r, uint8_t g, uint8_t b);
    const std::array<uint8_t, kEntries * 3>& colors() const { return colors_; }
    uint64_t version() const { return version_; }

private:
    std::array<uint8_t, kEntries * 3> colors_{};
    uint8_t write_index_ = 0;
    uint8_t read_index_ = 0;
    uint8_t write_component_ = 0;
    uint8_t read_component_ = 0;
    uint8_t state_ = kStateWrite;
    uint8_t pel_mask_ = 0xFF;
    uint64_t version_ = 0;
};

}  // namespace emu
