// VGA miscellaneous output register: written at port 3C2h, read back at 3CCh.
//
// Emulated: the dot clock select (bits 3-2), which sets the display timing, and
// read-back of the whole value. Not emulated: bit 0 (I/O address select; the
// CRT controller and input status 1 always answer at the colour addresses
// 3D4h/3D5h/3DAh), bit 1 (RAM enable), the odd/even page bit and the sync
// polarities (bits 6-7), which only tell an analogue monitor the line count.
#pragma once

#include <cstdint>

#include "emu/write_effect.h"

namespace emu {

namespace port {
inline constexpr uint16_t kMiscOutputWrite = 0x3C2;
inline constexpr uint16_t kMiscOutputRead = 0x3CC;
}  // namespace port

class MiscOutput {
public:
    // Bits 3-2: 00 selects the 25.175 MHz crystal, 01 the 28.322 MHz one. The
    // external-clock values 10 and 11 are taken as 25.175 MHz.
    static constexpr uint8_t kClockSelectMask = 0x0C;
    static constexpr uint8_t kClock28MHz = 0x04;
    static constexpr uint32_t kDotClock25 = 25'175'000;
    static constexpr uint32_t kDotClock28 = 28'322'000;

    // A write that selects another dot clock changes the timing; the other
    // bits change nothing the adapter shows.
    WriteEffect write_effect(uint8_t value) const {
        return dot_clock_hz(value) != dot_clock_hz() ? WriteEffect::kTiming : WriteEffect::kNone;
    }
    void write(uint8_t value) { value_ = value; }
    uint8_t read() const { return value_; }
    uint32_t dot_clock_hz() const { return dot_clock_hz(value_); }

private:
    static uint32_t dot_clock_hz(uint8_t value) {
        return (value & kClockSelectMask) == kClock28MHz ? kDotClock28 : kDotClock25;
    }

    uint8_t value_ = 0x63;  // what the BIOS leaves for mode 13h
};

}  // namespace emu
