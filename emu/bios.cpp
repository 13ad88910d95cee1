#include "emu/bios.h"

#include <array>

#include "emu/text_font.h"
#include "emu/vga.h"

namespace emu {

namespace {

struct ModeRegisters {
    uint8_t misc;
    std::array<uint8_t, seq::kCount> sequencer;
    std::array<uint8_t, crtc::kCount> crtc;
    std::array<uint8_t, gc::kCount> graphics;
    std::array<uint8_t, ac::kCount> attribute;
};

constexpr ModeRegisters kMode13{
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
     0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x41, 0x00, 0x0F, 0x00, 0x00},
};

// 80x25 text: 9-dot characters on the 28.322 MHz clock (misc 67h), 16 scan
// lines per row (09h = 4Fh), 400 displayed lines of a 449-line frame.
constexpr ModeRegisters kMode03{
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
};

constexpr uint8_t kTextSpace = 0x20;
// The text buffer at B800h is 32 KB in odd/even addressing: the character of
// each cell in plane 0 and its attribute in plane 1, at even offsets.
constexpr uint16_t kTextBufferBytes = 0x8000;
// The font lives in plane 2, one 32-byte slot per character (rows 16-31 unused).
constexpr uint16_t kFontSlotBytes = 32;

void load_text_font(VideoMemory& vram) {
    for (int c = 0; c < kTextFontCharacters; ++c) {
        for (int row = 0; row < kTextFontRows; ++row) {
            vram.set_plane_byte(2, static_cast<uint16_t>(c * kFontSlotBytes + row), kTextFont[c][row]);
        }
    }
}

void load_registers(Vga& vga, const ModeRegisters& m) {
    vga.misc.write(m.misc);
    for (uint8_t i = 0; i < seq::kCount; ++i) vga.seq.set_reg(i, m.sequencer[i]);
    for (uint8_t i = 0; i < crtc::kCount; ++i) vga.crtc.set_reg(i, m.crtc[i]);
    for (uint8_t i = 0; i < gc::kCount; ++i) vga.gc.set_reg(i, m.graphics[i]);
    for (uint8_t i = 0; i < ac::kCount; ++i) vga.ac.set_reg(i, m.attribute[i]);
    vga.ac.reset_flip_flop();
    vga.ac.set_palette_address_source(true);
    vga.dac.set_pel_mask(0xFF);
}

// One of the nine hue rings of the default palette: 24 colours going round
// blue, magenta, red, yellow, green, cyan, with `levels` the five component
// values from the ring's low to its high value.
void load_hue_ring(Dac& dac, int first, const std::array<uint8_t, 5>& levels) {
    const uint8_t lo = levels[0], hi = levels[4];
    for (int step = 0; step < 24; ++step) {
        int side = step / 4, k = step % 4;
        uint8_t up = levels[k], down = levels[4 - k];
        uint8_t r = lo, g = lo, b = lo;
        switch (side) {
            case 0:
                r = up;
                b = hi;
                break;  // blue -> magenta
            case 1:
                r = hi;
                b = down;
                break;  // magenta -> red
            case 2:
                r = hi;
                g = up;
                break;  // red -> yellow
            case 3:
                g = hi;
                r = down;
                break;  // yellow -> green
            case 4:
                g = hi;
                b = up;
                break;  // green -> cyan
            default:
                b = hi;
                g = down;
                break;  // cyan -> blue
        }
        dac.set_color(static_cast<uint8_t>(first + step), r, g, b);
    }
}

}  // namespace

void load_text_palette(Dac& dac) {
    // The EGA's 64 colours: bits 0-2 blue, green, red at 2/3, bits 3-5 at 1/3.
    for (int i = 0; i < Dac::kEntries; ++i) {
        auto level = [i](int bit2, int bit1) {
            return static_cast<uint8_t>(((i >> bit2) & 1) * 0x2A + ((i >> bit1) & 1) * 0x15);
        };
        if (i < 64)
            dac.set_color(static_cast<uint8_t>(i), level(2, 5), level(1, 4), level(0, 3));
        else
            dac.set_color(static_cast<uint8_t>(i), 0, 0, 0);
    }
}

void load_default_256_palette(Dac& dac) {
    static constexpr uint8_t kStandard[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
        {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
        {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
        {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};
    static constexpr uint8_t kGrey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                          0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    // Three intensities (high, medium, low), each saturated, pale and paler.
    static constexpr std::array<std::array<uint8_t, 5>, 9> kRings{{
        {0x00, 0x10, 0x1F, 0x2F, 0x3F},
        {0x1F, 0x27, 0x2F, 0x37, 0x3F},
        {0x2D, 0x31, 0x36, 0x3A, 0x3F},
        {0x00, 0x07, 0x0E, 0x15, 0x1C},
        {0x0E, 0x11, 0x15, 0x18, 0x1C},
        {0x14, 0x16, 0x18, 0x1A, 0x1C},
        {0x00, 0x04, 0x08, 0x0C, 0x10},
        {0x08, 0x0A, 0x0C, 0x0E, 0x10},
        {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
    }};
    for (int i = 0; i < 16; ++i)
        dac.set_color(static_cast<uint8_t>(i), kStandard[i][0], kStandard[i][1], kStandard[i][2]);
    for (int i = 0; i < 16; ++i) dac.set_color(static_cast<uint8_t>(16 + i), kGrey[i], kGrey[i], kGrey[i]);
    for (int ring = 0; ring < 9; ++ring) load_hue_ring(dac, 32 + 24 * ring, kRings[ring]);
    for (int i = 248; i < Dac::kEntries; ++i) dac.set_color(static_cast<uint8_t>(i), 0, 0, 0);
}

bool bios_set_mode(Vga& vga, uint8_t mode) {
    if (mode == bios::kMode320x200x256) {
        load_registers(vga, kMode13);
        load_default_256_palette(vga.dac);
        vga.vram.clear();
        return true;
    }
    if (mode == bios::kModeText80x25) {
        load_registers(vga, kMode03);
        load_text_palette(vga.dac);
        vga.vram.clear();
        for (uint16_t at = 0; at < kTextBufferBytes; at += 2) {
            vga.vram.set_plane_byte(0, at, kTextSpace);
            vga.vram.set_plane_byte(1, at, bios::kTextAttribute);
        }
        load_text_font(vga.vram);
        return true;
    }
    return false;
}

}  // namespace emu
