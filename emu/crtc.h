// VGA CRT controller: index port 3D4h, data port 3D5h, registers 00h-18h.
//
// Emulated: all 25 registers are stored and read back; the timing fields feed
// display_timing (horizontal 00h-05h, vertical 06h, 07h, 10h-12h); the
// addressing fields feed the scan-out (start address 0Ch/0Dh, offset 13h,
// maximum scan line and double scan 09h, byte/word/doubleword mode 14h/17h,
// line compare 18h + 07h bit 4 + 09h bit 6) and the text cursor (cursor
// start 0Ah: first row and bit 5 cursor off; cursor end 0Bh: last row;
// location 0Eh/0Fh: the character address it sits on). Registers 00h-07h are write
// protected while 11h bit 7 is set, except bit 4 of 07h (line compare bit 8),
// which stays writable as on the IBM VGA.
// Not emulated: the cursor skew (0Bh bits 5-6), the underline (14h), the light pen,
// the preset row scan and byte panning of 08h, vertical blanking 15h/16h (the
// display is taken as disabled from the line after vertical display end, which
// is what input status 1 reports), the display-skew fields of 03h and 05h,
// the count-by-two / count-by-four clocking of 14h bit 5 and 17h bit 3, and the
// mono addresses 3B4h/3B5h.
#pragma once

#include <array>
#include <cstdint>

#include "emu/write_effect.h"

namespace emu {

namespace port {
inline constexpr uint16_t kCrtcIndex = 0x3D4;
inline constexpr uint16_t kCrtcData = 0x3D5;
}  // namespace port

namespace crtc {
inline constexpr uint8_t kHorizontalTotal = 0x00;       // characters per line - 5
inline constexpr uint8_t kHorizontalDisplayEnd = 0x01;  // displayed characters - 1
inline constexpr uint8_t kHorizontalBlankStart = 0x02;  // character where blanking starts
inline constexpr uint8_t kHorizontalBlankEnd = 0x03;    // bits 0-4: blank end bits 0-4
inline constexpr uint8_t kHorizontalRetraceStart = 0x04;
inline constexpr uint8_t kHorizontalRetraceEnd = 0x05;  // bit 7: blank end bit 5
inline constexpr uint8_t kVerticalTotal = 0x06;         // lines per frame - 2, bits 0-7
inline constexpr uint8_t kOverflow = 0x07;              // bit 8/9 of the vertical fields
inline constexpr uint8_t kPresetRowScan = 0x08;
inline constexpr uint8_t kMaximumScanLine = 0x09;  // bits 0-4 rows, bit 6 LC bit 9, bit 7 double scan
inline constexpr uint8_t kCursorStart = 0x0A;
inline constexpr uint8_t kCursorEnd = 0x0B;
inline constexpr uint8_t kStartAddressHigh = 0x0C;
inline constexpr uint8_t kStartAddressLow = 0x0D;
inline constexpr uint8_t kCursorLocationHigh = 0x0E;
inline constexpr uint8_t kCursorLocationLow = 0x0F;
inline constexpr uint8_t kVerticalRetraceStart = 0x10;  // bits 0-7
inline constexpr uint8_t kVerticalRetraceEnd = 0x11;    // bits 0-3 end line (low 4 bits), bit 7 protect
inline constexpr uint8_t kVerticalDisplayEnd = 0x12;    // last displayed line, bits 0-7
inline constexpr uint8_t kOffset = 0x13;                // row advance in words (byte mode: 2 x value)
inline constexpr uint8_t kUnderlineLocation = 0x14;     // bit 6: doubleword addressing
inline constexpr uint8_t kVerticalBlankStart = 0x15;
inline constexpr uint8_t kVerticalBlankEnd = 0x16;
inline constexpr uint8_t kModeControl = 0x17;  // bit 6: byte mode, bit 5: word-mode wrap bit
inline constexpr uint8_t kLineCompare = 0x18;  // bits 0-7 of the split line
inline constexpr uint8_t kCount = 0x19;

inline constexpr uint8_t kProtect = 0x80;               // 11h bit 7
inline constexpr uint8_t kOverflowLineCompare8 = 0x10;  // 07h bit 4: writable when protected
inline constexpr uint8_t kDoubleScan = 0x80;            // 09h bit 7
inline constexpr uint8_t kLineCompare9 = 0x40;          // 09h bit 6
inline constexpr uint8_t kScanLineMask = 0x1F;          // 09h bits 0-4
inline constexpr uint8_t kDoubleword = 0x40;            // 14h bit 6
inline constexpr uint8_t kByteMode = 0x40;              // 17h bit 6
inline constexpr uint8_t kAddressWrap = 0x20;           // 17h bit 5
inline constexpr uint8_t kCursorOff = 0x20;             // 0Ah bit 5
inline constexpr uint8_t kCursorRowMask = 0x1F;         // 0Ah, 0Bh bits 0-4
}  // namespace crtc

class Crtc {
public:
    void write_index(uint8_t index) { index_ = index; }
    uint8_t read_index() const { return index_; }
    // What writing `value` at the data port would do: none when protected
    // or unchanged, the timing for the timing registers.
    WriteEffect data_write_effect(uint8_t value) const;
    void write_data(uint8_t value);
    uint8_t read_data() const { return reg(index_); }

    uint8_t reg(uint8_t index) const { return index < crtc::kCount ? regs_[index] : 0xFF; }
    void set_reg(uint8_t index, uint8_t value) {
        if (index >= crtc::kCount) return;
        regs_[index] = value;
        ++version_;
    }
    // Steps with every write that may change the picture.
    uint64_t version() const { return version_; }

    uint16_t start_address() const {
        return static_cast<uint16_t>(regs_[crtc::kStartAddressHigh] << 8 | regs_[crtc::kStartAddressLow]);
    }
    uint16_t line_compare() const {
        return static_cast<uint16_t>(regs_[crtc::kLineCompare] |
                                     (regs_[crtc::kOverflow] & crtc::kOverflowLineCompare8) << 4 |
                                     (regs_[crtc::kMaximumScanLine] & crtc::kLineCompare9) << 3);
    }
    int max_scan_line() const { return regs_[crtc::kMaximumScanLine] & crtc::kScanLineMask; }
    bool double_scan() const { return (regs_[crtc::kMaximumScanLine] & crtc::kDoubleScan) != 0; }
    uint8_t offset() const { return regs_[crtc::kOffset]; }
    bool doubleword_mode() const { return (regs_[crtc::kUnderlineLocation] & crtc::kDoubleword) != 0; }
    bool byte_mode() const { return (regs_[crtc::kModeControl] & crtc::kByteMode) != 0; }
    bool word_wrap_bit15() const { return (regs_[crtc::kModeControl] & crtc::kAddressWrap) != 0; }
    bool cursor_off() const { return (regs_[crtc::kCursorStart] & crtc::kCursorOff) != 0; }
    int cursor_first_row() const { return regs_[crtc::kCursorStart] & crtc::kCursorRowMask; }
    int cursor_last_row() const { return regs_[crtc::kCursorEnd] & crtc::kCursorRowMask; }
    uint16_t cursor_location() const {
        return static_cast<uint16_t>(regs_[crtc::kCursorLocationHigh] << 8 | regs_[crtc::kCursorLocationLow]);
    }

    // A 10-bit vertical field: bits 0-7 from `low`, bit 8 and bit 9 from the
    // overflow register bits given.
    int vertical(uint8_t low, int bit8, int bit9) const {
        int overflow = regs_[crtc::kOverflow];
        return regs_[low] | ((overflow >> bit8) & 1) << 8 | ((overflow >> bit9) & 1) << 9;
    }

private:
    static bool is_timing_register(uint8_t index);
    // The value a write of `value` leaves in the selected register.
    uint8_t written_value(uint8_t value) const;
    bool write_protected() const;

    uint8_t index_ = 0;
    uint64_t version_ = 0;
    std::array<uint8_t, crtc::kCount> regs_{0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                            0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                            0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
};

}  // namespace emu
