// Setting the unchained 256-colour modes on a bare emulated PC, as the display
// layer does it, for tests that drive the machine through its ports directly.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "emu/machine.h"

namespace emu_test {

using CrtcPairs = std::vector<std::pair<uint8_t, uint8_t>>;

// BIOS mode 13h, chain-4 off, the dot clock set with the sequencer held in
// reset, then the CRTC pairs with registers 00h-07h unprotected, all planes on.
inline void set_unchained_mode(emu::Machine& m, uint8_t misc, const CrtcPairs& pairs) {
    constexpr uint16_t kMisc = 0x3C2, kSeq = 0x3C4, kCrtc = 0x3D4, kCrtcData = 0x3D5;
    constexpr uint8_t kCrtcProtect = 0x11, kProtectBit = 0x80;
    m.bios_set_mode(0x13);
    m.out16(kSeq, 0x0604);  // memory mode: chain-4 off
    m.out16(kSeq, 0x0100);  // synchronous reset
    m.out8(kMisc, misc);
    m.out16(kSeq, 0x0300);  // running again
    m.out8(kCrtc, kCrtcProtect);
    m.out8(kCrtcData, m.in8(kCrtcData) & ~kProtectBit);
    for (auto [index, value] : pairs) m.out16(kCrtc, static_cast<uint16_t>(value << 8 | index));
    m.out16(kSeq, 0x0F02);  // map mask: all planes
}

// The show's mode: 320x200 with rows of 808 pixels (offset 65h).
inline const CrtcPairs kShowMode = {{0x14, 0x00}, {0x17, 0xE3}, {0x13, 0x65}};

}  // namespace emu_test
