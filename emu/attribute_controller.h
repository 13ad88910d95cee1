// VGA attribute controller: port 3C0h takes an index and then a data byte in
// turn (an internal flip-flop says which comes next), port 3C1h reads the
// register selected. Every read of input status 1 (3DAh) sets the flip-flop
// back to "index".
//
// Emulated: the flip-flop, the palette address source bit (index bit 5: while
// it is 0 the adapter shows the overscan colour instead of the picture),
// mode control 10h (bit 0 graphics, bit 2 line graphics: the 9th dot of
// characters C0h-DFh repeats the 8th; bit 3 blink: attribute bit 7 blinks the
// character instead of brightening its background; bit 5 pel panning
// compatibility, bit 6 8-bit colour, bit 7 palette bits 5-4 from colour
// select), overscan colour 11h and horizontal pel panning 13h, all stored and
// read back. In text mode a cell's 4-bit colour goes through colour plane
// enable 12h, the 16 palette registers (six bits each) and colour select 14h
// (bits 7-6 of the DAC index, and bits 5-4 when mode control bit 7 is set).
// Not emulated: the palette registers, plane enable and colour select on the
// 8-bit colour path (the BIOS identity values are assumed).
#pragma once

#include <array>
#include <cstdint>

#include "emu/write_effect.h"

namespace emu {

namespace port {
inline constexpr uint16_t kAttributeWrite = 0x3C0;  // index / data, also reads the index
inline constexpr uint16_t kAttributeRead = 0x3C1;
}  // namespace port

namespace ac {
inline constexpr uint8_t kModeControl = 0x10;
inline constexpr uint8_t kOverscanColor = 0x11;
inline constexpr uint8_t kColorPlaneEnable = 0x12;
inline constexpr uint8_t kHorizontalPelPanning = 0x13;
inline constexpr uint8_t kColorSelect = 0x14;
inline constexpr uint8_t kCount = 0x15;

inline constexpr uint8_t kIndexMask = 0x1F;
inline constexpr uint8_t kPaletteAddressSource = 0x20;  // in the index byte
inline constexpr uint8_t kGraphics = 0x01;              // mode control bit 0
inline constexpr uint8_t kLineGraphics = 0x04;          // mode control bit 2
inline constexpr uint8_t kBlink = 0x08;                 // mode control bit 3
inline constexpr uint8_t kPaletteBits54 = 0x80;         // mode control bit 7
inline constexpr uint8_t kPaletteMask = 0x3F;           // palette registers 00h-0Fh: six bits
inline constexpr uint8_t kPlaneEnableMask = 0x0F;       // colour plane enable 12h bits 0-3
inline constexpr uint8_t kPanningCompatibility = 0x20;  // mode control bit 5
inline constexpr uint8_t kEightBitColor = 0x40;         // mode control bit 6
}  // namespace ac

class AttributeController {
public:
    // What writing `value` at port 3C0h would do: an index changes the
    // picture only through the palette address source bit.
    WriteEffect write_effect(uint8_t value) const;
    void write(uint8_t value);                                                  // port 3C0h
    uint8_t read_index() const { return static_cast<uint8_t>(index_ | pas_); }  // port 3C0h
    uint8_t read_data() const { return reg(index_); }                           // port 3C1h
    void reset_flip_flop() { expect_data_ = false; }
    bool expects_data() const { return expect_data_; }

    uint8_t reg(uint8_t index) const { return index < ac::kCount ? regs_[index] : 0; }
    void set_reg(uint8_t index, uint8_t value) {
        if (index >= ac::kCount) return;
        regs_[index] = value;
        ++version_;
    }
    void set_palette_address_source(bool on) {
        pas_ = on ? ac::kPaletteAddressSource : 0;
        ++version_;
    }
    // Steps with every write that may change the picture.
    uint64_t version() const { return version_; }

    bool palette_address_source() const { return pas_ != 0; }
    uint8_t mode_control() const { return regs_[ac::kModeControl]; }
    uint8_t pel_panning() const { return regs_[ac::kHorizontalPelPanning]; }
    uint8_t overscan() const { return regs_[ac::kOverscanColor]; }

    // The DAC entry that shows a 4-bit text colour.
    uint8_t dac_index(uint8_t colour) const {
        const uint8_t select = regs_[ac::kColorSelect];
        uint8_t value = regs_[colour & regs_[ac::kColorPlaneEnable] & ac::kPlaneEnableMask] & ac::kPaletteMask;
        if (mode_control() & ac::kPaletteBits54) value = static_cast<uint8_t>((value & 0x0F) | (select & 0x03) << 4);
        return static_cast<uint8_t>(value | (select & 0x0C) << 4);
    }

private:
    bool expect_data_ = false;
    uint8_t index_ = 0;
    uint64_t version_ = 0;
    uint8_t pas_ = ac::kPaletteAddressSource;
    std::array<uint8_t, ac::kCount> regs_{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                          0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00};
};

}  // namespace emu
