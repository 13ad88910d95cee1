// VGA attribute controller: port 3C0h takes an index and then a data byte in
// turn (an internal flip-flop says which comes next), port 3C1h reads the
// register selected. Every read of input status 1 (3DAh) sets the flip-flop
// back to "index".
//
// Emulated: the flip-flop, the palette address source bit (index bit 5: while
// it is 0 the adapter shows the overscan colour instead of the picture),
// mode control 10h (bit 0 graphics, bit 5 pel panning compatibility, bit 6
// 8-bit colour), overscan colour 11h and horizontal pel panning 13h, all
// stored and read back.
// Not emulated: the 16 palette registers and colour select 14h on the 8-bit
// colour path (the BIOS identity values are assumed), colour plane enable 12h,
// blink and line graphics of the text mode.
#pragma once

#include <array>
#include <cstdint>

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
inline constexpr uint8_t kPanningCompatibility = 0x20;  // mode control bit 5
inline constexpr uint8_t kEightBitColor = 0x40;         // mode control bit 6
}  // namespace ac

class AttributeController {
public:
    void write(uint8_t value);                                                  // port 3C0h
    uint8_t read_index() const { return static_cast<uint8_t>(index_ | pas_); }  // port 3C0h
    uint8_t read_data() const { return reg(index_); }                           // port 3C1h
    void reset_flip_flop() { expect_data_ = false; }
    bool expects_data() const { return expect_data_; }

    uint8_t reg(uint8_t index) const { return index < ac::kCount ? regs_[index] : 0; }
    void set_reg(uint8_t index, uint8_t value) {
        if (index < ac::kCount) regs_[index] = value;
    }
    void set_palette_address_source(bool on) { pas_ = on ? ac::kPaletteAddressSource : 0; }

    bool palette_address_source() const { return pas_ != 0; }
    uint8_t mode_control() const { return regs_[ac::kModeControl]; }
    uint8_t pel_panning() const { return regs_[ac::kHorizontalPelPanning]; }
    uint8_t overscan() const { return regs_[ac::kOverscanColor]; }

private:
    bool expect_data_ = false;
    uint8_t index_ = 0;
    uint8_t pas_ = ac::kPaletteAddressSource;
    std::array<uint8_t, ac::kCount> regs_{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                          0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00};
};

}  // namespace emu
