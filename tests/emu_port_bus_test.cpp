// What a write to each port does, as the register units report it to the
// port bus: nothing the scan-out shows, the picture, or the timing. The line
// drawer draws the lines already started before a write that changes the
// picture, so a picture change reported as none would show on lines the beam
// had passed; the version each unit steps is what the scan-out compares.
#include <gtest/gtest.h>

#include "emu/bios.h"
#include "emu/port_bus.h"

namespace {

using emu::Vga;
using emu::WriteEffect;
namespace port_bus = emu::port_bus;

constexpr uint16_t kAttr = 0x3C0, kMisc = 0x3C2, kSeq = 0x3C4, kSeqData = 0x3C5, kPelMask = 0x3C6,
                   kDacRead = 0x3C7, kDacWrite = 0x3C8, kDacData = 0x3C9, kGc = 0x3CE, kGcData = 0x3CF,
                   kCrtc = 0x3D4, kCrtcData = 0x3D5;

uint64_t versions(const Vga& vga) {
    return vga.seq.version() + vga.crtc.version() + vga.ac.version() + vga.dac.version();
}

struct Case {
    const char* name;
    uint16_t index_port;  // 0: none
    uint8_t index;
    uint16_t port;
    uint8_t value;
    WriteEffect effect;
};

// From the BIOS mode 13h (emu/bios.cpp holds its register values).
const Case kCases[] = {
    {"sequencer index", 0, 0, kSeq, 0x01, WriteEffect::kNone},
    {"map mask", kSeq, 0x02, kSeqData, 0x01, WriteEffect::kNone},
    {"memory mode: chain-4 off", kSeq, 0x04, kSeqData, 0x06, WriteEffect::kPicture},
    {"screen off", kSeq, 0x01, kSeqData, 0x21, WriteEffect::kPicture},
    {"8-dot characters again", kSeq, 0x01, kSeqData, 0x01, WriteEffect::kNone},
    {"9-dot characters", kSeq, 0x01, kSeqData, 0x00, WriteEffect::kTiming},
    {"dot clock halved", kSeq, 0x01, kSeqData, 0x09, WriteEffect::kTiming},
    {"no sequencer register there", kSeq, 0x07, kSeqData, 0x55, WriteEffect::kNone},
    {"CRTC index", 0, 0, kCrtc, 0x0C, WriteEffect::kNone},
    {"start address", kCrtc, 0x0C, kCrtcData, 0x12, WriteEffect::kPicture},
    {"offset unchanged", kCrtc, 0x13, kCrtcData, 0x28, WriteEffect::kNone},
    {"line compare", kCrtc, 0x18, kCrtcData, 0x40, WriteEffect::kPicture},
    {"vertical display end", kCrtc, 0x12, kCrtcData, 0x80, WriteEffect::kTiming},
    {"protected horizontal total", kCrtc, 0x00, kCrtcData, 0x60, WriteEffect::kNone},
    {"protected overflow: line compare bit 8", kCrtc, 0x07, kCrtcData, 0x0F, WriteEffect::kTiming},
    {"protected overflow: only other bits", kCrtc, 0x07, kCrtcData, 0x1F ^ 0x0F, WriteEffect::kNone},
    {"no CRTC register there", kCrtc, 0x30, kCrtcData, 0x55, WriteEffect::kNone},
    {"graphics index", 0, 0, kGc, 0x04, WriteEffect::kNone},
    {"read map select", kGc, 0x04, kGcData, 0x02, WriteEffect::kNone},
    {"attribute index, palette still shown", 0, 0, kAttr, 0x33, WriteEffect::kNone},
    {"attribute index, palette off", 0, 0, kAttr, 0x13, WriteEffect::kPicture},
    {"pel panning", kAttr, 0x33, kAttr, 0x02, WriteEffect::kPicture},
    {"pel panning unchanged", kAttr, 0x33, kAttr, 0x00, WriteEffect::kNone},
    {"DAC positions and pel mask", 0, 0, kDacWrite, 0x05, WriteEffect::kNone},
    {"DAC read index", 0, 0, kDacRead, 0x05, WriteEffect::kNone},
    {"DAC pel mask (not applied)", 0, 0, kPelMask, 0x0F, WriteEffect::kNone},
    {"DAC colour", kDacWrite, 0x00, kDacData, 0x3F, WriteEffect::kPicture},
    {"DAC colour unchanged (bits 6-7 dropped)", kDacWrite, 0x00, kDacData, 0x40, WriteEffect::kNone},
    {"misc output: same clock", 0, 0, kMisc, 0x23, WriteEffect::kNone},
    {"misc output: 28 MHz clock", 0, 0, kMisc, 0x67, WriteEffect::kTiming},
    {"nothing listens", 0, 0, 0x3D0, 0x55, WriteEffect::kNone},
};

TEST(EmuPortBus, EachWriteReportsWhatItDoesAndStepsTheVersionWhenShown) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Vga vga;
        ASSERT_TRUE(emu::bios_set_mode(vga, emu::bios::kMode320x200x256));
        vga.ac.reset_flip_flop();
        if (c.index_port != 0) port_bus::write(vga, c.index_port, c.index);
        const uint64_t before = versions(vga);
        EXPECT_EQ(port_bus::write_effect(vga, c.port, c.value), c.effect);
        port_bus::write(vga, c.port, c.value);
        // The misc output changes only the timing, which the machine
        // derives again at once: it keeps no version.
        EXPECT_EQ(versions(vga) != before, c.effect != WriteEffect::kNone && c.port != kMisc);
        // Written again, the value is there already.
        if (c.index_port == kAttr || c.port == kAttr || c.port == kDacData) continue;  // the index moved on
        EXPECT_EQ(port_bus::write_effect(vga, c.port, c.value), WriteEffect::kNone);
    }
}

// The BIOS and the host write registers directly: every such write steps the
// unit's version, since the scan-out cannot know what it changed.
TEST(EmuPortBus, DirectRegisterWritesStepTheVersions) {
    Vga vga;
    uint64_t before = versions(vga);
    vga.seq.set_reg(0x01, vga.seq.reg(0x01));
    EXPECT_GT(versions(vga), before);
    before = versions(vga);
    vga.crtc.set_reg(0x0C, 0x01);
    EXPECT_GT(versions(vga), before);
    before = versions(vga);
    vga.ac.set_palette_address_source(true);
    EXPECT_GT(versions(vga), before);
}

}  // namespace
