// VGA graphics controller: index port 3CEh, data port 3CFh, registers 00h-08h.
//
// Emulated: all nine registers are stored and read back; read map select (04h)
// picks the plane a CPU read returns while chain-4 is off.
// Not emulated: the write modes 1-3, set/reset (00h, 01h), data rotate and
// logical function (03h), the bit mask (08h) and the read latches, and read
// mode 1 with colour compare (02h, 07h): CPU writes behave as write mode 0
// with the BIOS defaults (the byte goes unchanged to every enabled plane).
// Memory map select (06h bits 2-3) is ignored: the window is always A000h.
#pragma once

#include <array>
#include <cstdint>

namespace emu {

namespace port {
inline constexpr uint16_t kGraphicsIndex = 0x3CE;
inline constexpr uint16_t kGraphicsData = 0x3CF;
}  // namespace port

namespace gc {
inline constexpr uint8_t kSetReset = 0x00;
inline constexpr uint8_t kEnableSetReset = 0x01;
inline constexpr uint8_t kColorCompare = 0x02;
inline constexpr uint8_t kDataRotate = 0x03;
inline constexpr uint8_t kReadMapSelect = 0x04;  // bits 0-1: plane read by the CPU
inline constexpr uint8_t kGraphicsMode = 0x05;   // bit 6: 256-colour shift
inline constexpr uint8_t kMiscellaneous = 0x06;  // bit 0: graphics, bits 2-3: memory map
inline constexpr uint8_t kColorDontCare = 0x07;
inline constexpr uint8_t kBitMask = 0x08;
inline constexpr uint8_t kCount = 9;
}  // namespace gc

class GraphicsController {
public:
    void write_index(uint8_t index) { index_ = index; }
    uint8_t read_index() const { return index_; }
    void write_data(uint8_t value) {
        if (index_ < gc::kCount) regs_[index_] = value;
    }
    uint8_t read_data() const { return reg(index_); }

    uint8_t reg(uint8_t index) const { return index < gc::kCount ? regs_[index] : 0xFF; }
    void set_reg(uint8_t index, uint8_t value) {
        if (index < gc::kCount) regs_[index] = value;
    }
    int read_map() const { return regs_[gc::kReadMapSelect] & 0x03; }

private:
    uint8_t index_ = 0;
    std::array<uint8_t, gc::kCount> regs_{0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};
};

}  // namespace emu
