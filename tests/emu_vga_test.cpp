// The VGA units driven through their ports, as a program reaches them.
#include <gtest/gtest.h>

#include <iterator>

#include "emu/machine.h"

namespace {

using emu::Machine;

constexpr uint16_t kAttr = 0x3C0, kAttrRead = 0x3C1, kMisc = 0x3C2, kSeq = 0x3C4, kDacRead = 0x3C7,
                   kDacWrite = 0x3C8, kDacData = 0x3C9, kGc = 0x3CE, kCrtc = 0x3D4, kCrtcData = 0x3D5,
                   kStatus = 0x3DA;

class EmuVgaPorts : public ::testing::Test {
protected:
    EmuVgaPorts() { m.bios_set_mode(0x13); }
    // A 16-bit OUT puts the index in the low byte and the value in the high byte, so crtc(0x11,
    // 0x0E) sends 0x0E11 to the index port and the value lands at the data port one above it.
    void crtc(uint8_t index, uint8_t value) { m.out16(kCrtc, static_cast<uint16_t>(value << 8 | index)); }
    void seq(uint8_t index, uint8_t value) { m.out16(kSeq, static_cast<uint16_t>(value << 8 | index)); }
    Machine m;
};

// With register 11h bit 7 set, writes to 00h-06h are ignored and 07h takes only bit 4 from the
// write, which is bit 8 of the line compare. So 1Fh written with 00h reads 0Fh, and written with
// FFh reads 1Fh. Indexes 08h and 13h lie outside the protected range and take any write.
TEST_F(EmuVgaPorts, CrtcProtectionKeepsRegisters0To7ButLineCompareBit8) {
    struct Case {
        uint8_t index, write, expected_protected;
    };
    // After the mode set 11h = 8Eh: bit 7 set, 00h-07h protected.
    const Case cases[] = {
        {0x00, 0x12, 0x5F}, {0x01, 0x12, 0x4F}, {0x04, 0x12, 0x54},
        {0x06, 0x12, 0xBF}, {0x07, 0x00, 0x0F},  // 1Fh with only bit 4 taken from the write
        {0x07, 0xFF, 0x1F}, {0x08, 0x12, 0x12}, {0x13, 0x65, 0x65},
    };
    for (const Case& c : cases) {
        crtc(c.index, c.write);
        EXPECT_EQ(m.crtc_reg(c.index), c.expected_protected) << "protected, index " << int(c.index);
    }
    // Clear the protection bit, as a read-modify-write of 11h does.
    m.out8(kCrtc, 0x11);
    // Reading 11h gives 8Eh, and 8Eh & 7Fh = 0Eh, so only the protection bit is cleared and the
    // other bits of 11h stay as they were.
    m.out8(kCrtcData, m.in8(kCrtcData) & 0x7F);
    // With protection off, every case reads back exactly what was written, including both writes
    // to 07h.
    for (const Case& c : cases) {
        crtc(c.index, c.write);
        EXPECT_EQ(m.crtc_reg(c.index), c.write) << "unprotected, index " << int(c.index);
    }
    // No case writes 11h, so it still holds the value the read-modify-write left.
    EXPECT_EQ(m.crtc_reg(0x11), 0x0E);
}

TEST_F(EmuVgaPorts, CrtcReadsBackEveryRegisterAndLineCompareHasTenBits) {
    // Protection is lifted first; otherwise 00h-07h would not read back the pattern written to
    // them.
    m.out8(kCrtc, 0x11);
    m.out8(kCrtcData, 0x0E);
    // Indexes 00h-18h cover all 25 CRTC registers. Each gets its own value, A0h plus its index, so
    // a read that returned the wrong register would show.
    for (uint8_t i = 0; i <= 0x18; ++i) {
        crtc(i, static_cast<uint8_t>(0xA0 + i));
        m.out8(kCrtc, i);
        EXPECT_EQ(m.in8(kCrtcData), 0xA0 + i) << int(i);
    }
    crtc(0x18, 0x10);
    crtc(0x07, 0x10);
    crtc(0x09, 0x40);
    // The line compare takes bits 0-7 from 18h, bit 8 from 07h bit 4 and bit 9 from 09h bit 6: 10h
    // | 100h | 200h = 310h.
    EXPECT_EQ(m.line_compare(), 0x310);
}

TEST_F(EmuVgaPorts, AttributeFlipFlopIsResetByEveryStatusRead) {
    // A status read puts the flip-flop into its index state, whatever state earlier code left it
    // in.
    m.in8(kStatus);
    // 33h is index 13h plus bit 5, the palette address source bit.
    m.out8(kAttr, 0x33);  // index 13h, palette address source on
    m.out8(kAttr, 0x02);
    EXPECT_EQ(m.attribute_reg(0x13), 0x02);
    m.out8(kAttr, 0x33);  // an index; a data byte is due next...
    m.in8(kStatus);       // ...but the status read makes it an index again
    m.out8(kAttr, 0x30);
    // Reading 3C0h gives the index byte last written, with bit 5 still included.
    EXPECT_EQ(m.in8(kAttr), 0x30) << "index with the palette address source bit";
    // The data read port shows register 10h, which still holds the 41h that mode 13h loaded,
    // because the interrupted write never reached it.
    EXPECT_EQ(m.in8(kAttrRead), 0x41);
    m.out8(kAttr, 0x61);
    EXPECT_EQ(m.attribute_reg(0x10), 0x61);
    EXPECT_EQ(m.attribute_reg(0x13), 0x02) << "the interrupted write reached nothing";
}

TEST_F(EmuVgaPorts, DacStepsAfterThreeComponentsAndKeepsSixBits) {
    // The write sequence starts at entry 254, so the nine bytes fill entries 254, 255 and then 0.
    m.out8(kDacWrite, 254);
    const uint8_t written[9] = {0xFF, 0x40, 0x3F, 1, 2, 3, 0x80, 0x7F, 0x15};
    for (uint8_t v : written) m.out8(kDacData, v);
    // Only the low six bits of each byte are kept: FFh becomes 3Fh, 40h becomes 00h, 80h becomes
    // 00h and 7Fh becomes 3Fh.
    EXPECT_EQ(m.dac_component(254, 0), 0x3F);
    EXPECT_EQ(m.dac_component(254, 1), 0x00);
    EXPECT_EQ(m.dac_component(254, 2), 0x3F);
    EXPECT_EQ(m.dac_component(255, 2), 3);
    EXPECT_EQ(m.dac_component(0, 0), 0x00) << "the index wraps from 255 to 0";
    EXPECT_EQ(m.dac_component(0, 1), 0x3F);
    EXPECT_EQ(m.dac_component(0, 2), 0x15);
    // After three entries the write index is 254 + 3, which wraps to 1.
    EXPECT_EQ(m.in8(kDacWrite), 1);

    struct ReadCase {
        uint16_t index_port;
        uint8_t index;
        uint8_t first_entry;
    };
    // A read started through 3C7h begins at the index given. One started through 3C8h begins one
    // entry below it, so 255 gives 254 and 0 wraps to 255.
    const ReadCase reads[] = {
        {kDacRead, 255, 255}, {kDacWrite, 255, 254}, {kDacRead, 0, 0}, {kDacWrite, 0, 255}};
    for (const ReadCase& r : reads) {
        m.out8(r.index_port, r.index);
        for (int k = 0; k < 6; ++k) {
            // Six reads span two entries: k / 3 picks the entry and k % 3 the component. The
            // uint8_t cast wraps entry 255 + 1 to 0.
            uint8_t entry = static_cast<uint8_t>(r.first_entry + k / 3);
            EXPECT_EQ(m.in8(kDacData), m.dac_component(entry, k % 3))
                << "index port " << std::hex << r.index_port << " index " << int(r.index) << " read " << k;
        }
    }
}

TEST_F(EmuVgaPorts, UnchainedWritesGoToMaskedPlanesAndReadsToTheSelectedPlane) {
    seq(0x04, 0x06);  // chain-4 off
    seq(0x02, 0x05);  // planes 0 and 2
    m.vram_write8(0x1234, 0xAB);
    EXPECT_EQ(m.plane_byte(0, 0x1234), 0xAB);
    EXPECT_EQ(m.plane_byte(1, 0x1234), 0x00);
    EXPECT_EQ(m.plane_byte(2, 0x1234), 0xAB);
    EXPECT_EQ(m.plane_byte(3, 0x1234), 0x00);
    for (int plane = 0; plane < 4; ++plane)
        m.set_plane_byte(plane, 0x0100, static_cast<uint8_t>(0x10 + plane));
    for (uint8_t plane = 0; plane < 4; ++plane) {
        // Graphics register 04h, read map select, chooses the plane that a read returns.
        m.out16(kGc, static_cast<uint16_t>(plane << 8 | 0x04));
        EXPECT_EQ(m.vram_read8(0x0100), 0x10 + plane);
        // The word at 00FFh takes its low byte from 00FFh, which is zero, and its high byte from
        // 0100h.
        EXPECT_EQ(m.vram_read16(0x00FF), (0x10 + plane) << 8);
    }
}

TEST_F(EmuVgaPorts, WordAccessWrapsAtTheEndOfTheWindow) {
    seq(0x04, 0x06);
    seq(0x02, 0x0F);
    // With all four planes masked in, the low byte EFh goes to FFFFh and the high byte BEh wraps
    // to offset 0000h.
    m.vram_write16(0xFFFF, 0xBEEF);
    EXPECT_EQ(m.plane_byte(3, 0xFFFF), 0xEF);
    EXPECT_EQ(m.plane_byte(3, 0x0000), 0xBE);
    // Two words from FFFEh fill bytes FFFEh, FFFFh, 0000h and 0001h with 02h, 01h, 02h, 01h.
    m.vram_fill16(0xFFFE, 0x0102, 2);
    EXPECT_EQ(m.plane_byte(1, 0xFFFE), 0x02);
    EXPECT_EQ(m.plane_byte(1, 0xFFFF), 0x01);
    EXPECT_EQ(m.plane_byte(1, 0x0000), 0x02);
    EXPECT_EQ(m.plane_byte(1, 0x0001), 0x01);
    const uint8_t bytes[3] = {7, 8, 9};
    // The three bytes go to FFFFh, 0000h and 0001h.
    m.vram_copy_in(0xFFFF, bytes, 3);
    uint8_t back[3] = {};
    // Reads are served from plane 2, which the all-plane writes above reached as well.
    m.out16(kGc, 0x0204);
    m.vram_copy_out(back, 0xFFFF, 3);
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(back[1], 8);
    EXPECT_EQ(back[2], 9);

    // The smallest moves: one word filled, one byte copied in and out.
    m.vram_fill16(0xFFFF, 0x0A0B, 1);
    EXPECT_EQ(m.plane_byte(1, 0xFFFF), 0x0B);
    EXPECT_EQ(m.plane_byte(1, 0x0000), 0x0A);
    // 0001h still holds 9 from the copy, so a single-word fill wrote only two bytes.
    EXPECT_EQ(m.plane_byte(1, 0x0001), 9);  // the next byte untouched
    const uint8_t one = 0x5C;
    m.vram_copy_in(0x0001, &one, 1);
    EXPECT_EQ(m.plane_byte(1, 0x0001), 0x5C);
    EXPECT_EQ(m.plane_byte(1, 0x0002), 0x00);
    uint8_t read_one[2] = {0xEE, 0xEE};
    // Copying one byte out leaves the second buffer byte at its EEh sentinel.
    m.vram_copy_out(read_one, 0x0000, 1);
    EXPECT_EQ(read_one[0], 0x0A);
    EXPECT_EQ(read_one[1], 0xEE);
}

TEST_F(EmuVgaPorts, ChainedModeSpreadsConsecutiveBytesOverThePlanes) {
    for (uint16_t a = 0; a < 8; ++a) m.vram_write8(a, static_cast<uint8_t>(a + 1));
    for (uint16_t a = 0; a < 8; ++a) {
        // In chain-4, address a maps to plane a & 3 at offset a & ~3: address 6 lands in plane 2
        // at offset 4, and reading address a returns it.
        EXPECT_EQ(m.plane_byte(a & 3, a & ~3), a + 1);
        EXPECT_EQ(m.vram_read8(a), a + 1);
    }
}

TEST_F(EmuVgaPorts, ModeSet13LoadsTheBiosRegistersPaletteAndClearsMemory) {
    // Registers, memory and DAC entry 0 are all disturbed before the mode set, so each check below
    // proves the mode set rewrote that value.
    seq(0x04, 0x06);
    m.out8(kMisc, 0xE3);
    crtc(0x0C, 0x12);
    m.set_plane_byte(2, 0x8000, 0x55);
    m.set_plane_byte(3, 0xFFFF, 0x55);
    m.out8(kDacWrite, 0);
    for (int i = 0; i < 3; ++i) m.out8(kDacData, 0x3F);
    m.bios_set_mode(0x13);

    EXPECT_EQ(m.bios_mode(), 0x13);
    EXPECT_EQ(m.misc_output(), 0x63);
    const uint8_t sequencer[] = {0x03, 0x01, 0x0F, 0x00, 0x0E};
    for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(m.sequencer_reg(i), sequencer[i]) << int(i);
    const uint8_t crtc_regs[] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                                 0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
    for (uint8_t i = 0; i < 25; ++i) EXPECT_EQ(m.crtc_reg(i), crtc_regs[i]) << int(i);
    const uint8_t graphics[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};
    for (uint8_t i = 0; i < 9; ++i) EXPECT_EQ(m.graphics_reg(i), graphics[i]) << int(i);
    // The first 16 attribute palette registers map each colour to itself.
    for (uint8_t i = 0; i < 16; ++i) EXPECT_EQ(m.attribute_reg(i), i);
    const uint8_t attribute[] = {0x41, 0x00, 0x0F, 0x00, 0x00};
    for (uint8_t i = 0; i < 5; ++i) EXPECT_EQ(m.attribute_reg(0x10 + i), attribute[i]) << int(i);
    // Mode 13h gives 3FFh: FFh from 18h, bit 8 from 1Fh in 07h and bit 9 from 41h in 09h.
    EXPECT_EQ(m.line_compare(), 0x3FF);
    EXPECT_EQ(m.start_address(), 0);
    EXPECT_EQ(m.plane_byte(2, 0x8000), 0);
    EXPECT_EQ(m.plane_byte(3, 0xFFFF), 0);

    struct Colour {
        uint8_t entry, r, g, b;
    };
    const Colour colours[] = {{0, 0, 0, 0},           {1, 0, 0, 0x2A},   {6, 0x2A, 0x15, 0},
                              {15, 0x3F, 0x3F, 0x3F}, {16, 0, 0, 0},     {31, 0x3F, 0x3F, 0x3F},
                              {32, 0, 0, 0x3F},       {40, 0x3F, 0, 0},  {48, 0, 0x3F, 0},
                              {104, 0, 0, 0x1C},      {176, 0, 0, 0x10}, {247, 0x0B, 0x0C, 0x10},
                              {248, 0, 0, 0},         {255, 0, 0, 0}};
    for (const Colour& c : colours) {
        EXPECT_EQ(m.dac_component(c.entry, 0), c.r) << int(c.entry);
        EXPECT_EQ(m.dac_component(c.entry, 1), c.g) << int(c.entry);
        EXPECT_EQ(m.dac_component(c.entry, 2), c.b) << int(c.entry);
    }
    // Entries 16-31 form a grey ramp; each red component is above the one before it.
    for (int i = 17; i < 32; ++i)
        EXPECT_GT(m.dac_component(i, 0), m.dac_component(i - 1, 0)) << "grey ramp " << i;
}

TEST_F(EmuVgaPorts, TextModeHasItsOwnTimingAndTheSixteenColours) {
    m.bios_set_mode(0x03);
    EXPECT_EQ(m.bios_mode(), 0x03);
    // Text mode runs on the 28.322 MHz clock with 900 dots per line and 449 lines.
    EXPECT_NEAR(m.refresh_hz(), 28.322e6 / (900.0 * 449), 1e-6);
    EXPECT_EQ(m.line_compare(), 0x3FF);
    EXPECT_EQ(m.dac_component(0, 0), 0);
    EXPECT_EQ(m.dac_component(7, 0), 0x2A);
    EXPECT_EQ(m.dac_component(0x3F, 2), 0x3F);
    // An unknown mode number leaves the current mode in place.
    m.bios_set_mode(0x42);  // unknown: nothing happens
    EXPECT_EQ(m.bios_mode(), 0x03);
}

TEST_F(EmuVgaPorts, TraceRecordsEveryOutOnlyWhenEnabled) {
    // This write comes before tracing is switched on, so it is not recorded.
    m.out8(kCrtc, 0x0D);
    EXPECT_TRUE(m.trace().empty());
    m.set_trace(true);
    m.out16(kCrtc, 0x340D);
    m.out8(kAttr, 0x33);
    m.in8(kStatus);
    // The attribute OUT is recorded but the status IN is not, so there are two entries.
    ASSERT_EQ(m.trace().size(), 2u);
    EXPECT_EQ(m.trace()[0].port, kCrtc);
    // A 16-bit OUT is recorded as one entry holding the whole word.
    EXPECT_EQ(m.trace()[0].value, 0x340D);
    EXPECT_EQ(m.trace()[0].bits, 16);
    EXPECT_EQ(m.trace()[1].bits, 8);
    EXPECT_LT(m.trace()[0].time, m.trace()[1].time);
    m.clear_trace();
    EXPECT_TRUE(m.trace().empty());
}

// Each write carries input status 1 and the interrupt flag of its moment, so
// that tests can tell when a program wrote what.
TEST_F(EmuVgaPorts, TraceRecordsTheBeamStatusAndInterruptFlagOfEachWrite) {
    constexpr uint8_t kBlanking = 0x01, kRetrace = 0x08;
    m.set_trace(true);
    // The first loop leaves any retrace already under way; the second stops at the start of the
    // next retrace.
    while (m.in8(kStatus) & kRetrace) {}
    while (!(m.in8(kStatus) & kRetrace)) {}
    m.out8(kCrtc, 0x0D);  // in the retrace just begun
    // This waits until bit 0 clears, which means the beam is on a displayed line.
    while (m.in8(kStatus) & kBlanking) {}
    m.set_interrupts_enabled(false);
    m.out8(kCrtc, 0x0C);  // on a displayed line, interrupts masked
    m.set_interrupts_enabled(true);
    m.out8(kCrtc, 0x0C);
    ASSERT_EQ(m.trace().size(), 3u);
    EXPECT_EQ(m.trace()[0].input_status & (kRetrace | kBlanking), kRetrace | kBlanking);
    EXPECT_TRUE(m.trace()[0].interrupts_enabled);
    EXPECT_EQ(m.trace()[1].input_status & (kRetrace | kBlanking), 0);
    EXPECT_FALSE(m.trace()[1].interrupts_enabled);
    EXPECT_TRUE(m.trace()[2].interrupts_enabled);
}

// Every way the program writes video memory shows in the memory trace, with
// its place among the port writes and the planes it reached.
TEST_F(EmuVgaPorts, VramTraceRecordsEveryWriteOnlyWhenEnabled) {
    const uint8_t block[5] = {1, 2, 3, 4, 5};
    // This write comes before memory tracing is on, so it is not recorded.
    m.vram_write8(1, 1);
    EXPECT_TRUE(m.vram_trace().empty());
    m.set_trace(true);
    m.set_vram_trace(true);
    seq(0x04, 0x06);  // chain-4 off
    seq(0x02, 0x05);  // planes 0 and 2
    m.vram_write8(10, 7);
    m.set_up_access(2);  // the program's address and MOV: the writes come one after the other
    m.vram_write16(20, 0x0102);
    seq(0x02, 0x0F);
    // 8000h words make 10000h bytes, recorded as a single entry.
    m.vram_fill16(0, 0, 0x8000);
    m.vram_copy_in(300, block, 5);
    // Reads are not recorded, so the trace holds exactly four writes.
    m.vram_read8(10);
    struct Expected {
        size_t port_writes;
        uint16_t offset;
        uint32_t bytes;
        uint8_t map_mask;
    };
    // port_writes counts the traced OUTs before each memory write: the two sequencer writes before
    // the first two entries, then three once the map mask changes to 0Fh.
    const Expected expected[] = {{2, 10, 1, 0x05}, {2, 20, 2, 0x05}, {3, 0, 0x10000, 0x0F}, {3, 300, 5, 0x0F}};
    ASSERT_EQ(m.vram_trace().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const emu::VramWrite& w = m.vram_trace()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(w.port_writes, expected[i].port_writes);
        EXPECT_EQ(w.offset, expected[i].offset);
        EXPECT_EQ(w.bytes, expected[i].bytes);
        EXPECT_EQ(w.map_mask, expected[i].map_mask);
        if (i > 0) {
            EXPECT_LT(m.vram_trace()[i - 1].time, w.time);
        }
    }
    // A single clear empties both the port trace and the memory trace.
    m.clear_trace();
    EXPECT_TRUE(m.vram_trace().empty());
    EXPECT_TRUE(m.trace().empty());
}

}  // namespace
