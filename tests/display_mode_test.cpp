// Mode setting and the logical width on the emulated PC.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/display_fixture.h"
#include "tests/support/show_layout.h"

namespace display_test {
namespace {

using DisplayModeTest = DisplayTest;

// --- The show's set-up, step by step -------------------------------------------

struct SetupRow {
    const char* field;
    long after_mode;    // show_layout::set_mode()
    long after_split;   // mx_set_split_screen(show_layout::kSplitLine)
    long after_double;  // mx_set_double_buffer(show_layout::kPageHeight)
};

TEST_F(DisplayModeTest, ShowSetupGivesTheDocumentedStateAfterEachStep) {
    // max_start_y is logical_height less the visible rows. After the mode step 324 - 200 = 124,
    // after the split 260 - 136 = 124, and after double buffering 130 - 136 = -6, which is why the
    // column is signed.
    const SetupRow rows[] = {
        {"mode", 0, 0, 0},
        {"mode_set", 1, 1, 1},
        {"screen_bytes", 80, 80, 80},
        {"screen_width", 320, 320, 320},
        {"screen_height", 200, 200, 200},
        {"error_flag", 0, 0, 0},
        {"split_active", 0, 1, 1},
        {"double_buffer_active", 0, 0, 1},
        {"split_line", 0, 136, 136},
        {"split_height", 0, 64, 64},
        {"split_page_offset", 0, 0, 0},
        {"main_page_offset", 0, 12928, 12928},
        {"second_page_offset", 0, 12928, 39188},
        {"free_offset", 40400, 40400, 65448},
        {"line_bytes", 202, 202, 202},
        {"logical_width", 808, 808, 808},
        {"logical_height", 324, 260, 130},
        {"max_start_x", 488, 488, 488},
        {"max_start_y", 124, 124, -6},
        {"visible_page", 0, 0, 0},
        {"visible_page_offset", 0, 0, 12928},
        {"hidden_page_offset", 0, 0, 39188},
        {"clip_top", 0, 0, 0},
        {"clip_bottom", 324, 324, 324},
        {"clip_left", 0, 0, 0},
        {"clip_right", 202, 202, 202},
        {"start_x_byte", 0, 0, 0},
        {"flip_x", 0, 0, 0},
        {"flip_y", 0, 0, 0},
    };
    // There must be one row for every field that state_fields lists, so adding a field to
    // DisplayState fails here until the table gains a row for it.
    ASSERT_EQ(std::size(rows), state_fields().size());

    // mx_set_mode returns the new free_offset, here 202 bytes × 200 rows = 40400. That value does
    // not fit a positive int16_t, so the expectation is cast to int16_t and the two bit patterns
    // are compared.
    EXPECT_EQ(mx_set_mode(show_layout::kMode, show_layout::kWidth), static_cast<int16_t>(40400));
    const DisplayState after_mode = mx_state;
    // The offset register holds half of line_bytes: 202 / 2 = 101 = 65h.
    EXPECT_EQ(machine.crtc_reg(0x13), 0x65);
    EXPECT_EQ(machine.start_address(), 0);

    mx_set_split_screen(show_layout::kSplitLine);
    const DisplayState after_split = mx_state;
    // Line compare is split_line 136 doubled to 272, as mode 0 runs with scan_shift 1.
    EXPECT_EQ(machine.line_compare(), 272);
    // 272 is 110h. Its low eight bits, 10h, go in register 18h, bit 8 goes in bit 4 of register
    // 07h, and bit 9 goes in bit 6 of register 09h, which stays clear here.
    EXPECT_EQ(machine.crtc_reg(0x18), 0x10);
    EXPECT_NE(machine.crtc_reg(0x07) & 0x10, 0);
    EXPECT_EQ(machine.crtc_reg(0x09) & 0x40, 0);
    // The main page starts below the 64 split rows: 64 × 202 = 12928.
    EXPECT_EQ(machine.start_address(), 12928);
    EXPECT_EQ(machine.attribute_reg(0x13), 0);

    // The result is the page height. The 52608 bytes after offset 12928 hold 260 rows, and half of
    // that is 130. The second page then starts at 12928 + 130 × 202 = 39188, and free_offset
    // becomes 39188 + 26260 = 65448.
    EXPECT_EQ(mx_set_double_buffer(show_layout::kPageHeight), 130);
    const DisplayState after_double = mx_state;
    // Double buffering moves neither line compare nor the start address, because the visible page
    // is the main page at 12928.
    EXPECT_EQ(machine.line_compare(), 272);
    EXPECT_EQ(machine.start_address(), 12928);

    for (const SetupRow& row : rows) {
        SCOPED_TRACE(row.field);
        if (std::strcmp(row.field, "split_line") != 0) {  // unspecified before the split
            EXPECT_EQ(field_value(after_mode, row.field), row.after_mode);
        }
        EXPECT_EQ(field_value(after_split, row.field), row.after_split);
        EXPECT_EQ(field_value(after_double, row.field), row.after_double);
    }
}

// --- Logical widths -------------------------------------------------------------

struct WidthCase {
    int16_t mode;
    int16_t width;
    uint16_t line_bytes;
    uint16_t logical_width;
    uint16_t logical_height;
    int16_t max_start_x;
    int16_t max_start_y;
    // The value mx_set_mode returns, which the test also expects in free_offset.
    uint16_t result;
};

class DisplayModeWidthTest : public DisplayTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(DisplayModeWidthTest, SetsLineBytesAndTheFieldsThatFollow) {
    const WidthCase& c = GetParam();
    // The results run up to 64000, past the int16_t range, so the return is compared as uint16_t.
    EXPECT_EQ(static_cast<uint16_t>(mx_set_mode(c.mode, c.width)), c.result);
    EXPECT_EQ(mx_state.line_bytes, c.line_bytes);
    EXPECT_EQ(mx_state.logical_width, c.logical_width);
    EXPECT_EQ(mx_state.logical_height, c.logical_height);
    EXPECT_EQ(mx_state.max_start_x, c.max_start_x);
    EXPECT_EQ(mx_state.max_start_y, c.max_start_y);
    EXPECT_EQ(mx_state.free_offset, c.result);
    // clip_right counts plane bytes, not pixels, so a fresh mode clips at line_bytes.
    EXPECT_EQ(mx_state.clip_right, c.line_bytes);
    EXPECT_EQ(mx_state.clip_bottom, c.logical_height);
    // The offset register holds half a row's bytes: the hardware shows what
    // line_bytes says.
    EXPECT_EQ(machine.crtc_reg(0x13), c.line_bytes / 2);
}

// Worked cases follow. Width 812 rounds down to 808, giving 202 bytes and 65536 / 202 = 324 rows.
// Width 0 takes the screen's 320, giving 80 bytes, 819 rows and 80 × 200 = 16000. At 2040 pixels,
// 510 × 200 = 102000 wraps to 36464 in sixteen bits.
INSTANTIATE_TEST_SUITE_P(
    DisplayWidths, DisplayModeWidthTest,
    ::testing::Values(
        WidthCase{0, 812, 202, 808, 324, 488, 124, 40400},
        WidthCase{0, 0, 80, 320, 819, 0, 619, 16000},
        WidthCase{0, 319, 80, 320, 819, 0, 619, 16000},
        WidthCase{0, -812, 80, 320, 819, 0, 619, 16000},   // negative: the screen width
        WidthCase{0, 323, 80, 320, 819, 0, 619, 16000},    // rounded down to 8 pixels
        WidthCase{5, 640, 160, 640, 409, 320, 9, 64000},
        WidthCase{11, 0, 94, 376, 697, 0, 133, 53016},
        WidthCase{4, 376, 94, 376, 697, 0, 133, 53016},
        WidthCase{2, 360, 90, 360, 728, 0, 528, 18000},
        // The widest row the 8-bit offset register can express, and wider
        // requests clamped to it: 255 * 8 = 2040 pixels.
        WidthCase{0, 2040, 510, 2040, 128, 1720, -72, 36464},
        WidthCase{0, 2048, 510, 2040, 128, 1720, -72, 36464},
        WidthCase{0, 32767, 510, 2040, 128, 1720, -72, 36464}));

// --- Each mode's registers --------------------------------------------------------

struct ModeCase {
    int16_t mode;
    int16_t width;
    int16_t height;
    uint8_t scan_shift;
    uint8_t misc_output;
    uint8_t max_scan_line;    // CRTC 09h
    uint8_t vertical_total;   // CRTC 06h
    uint8_t horizontal_total; // CRTC 00h
};

class DisplayModeRegisterTest : public DisplayTest, public ::testing::WithParamInterface<ModeCase> {};

// scan_shift is preset to 7, and the first and last byte of every plane are seeded. This shows
// that the mode set replaces scan_shift and clears each plane from offset 0 through FFFFh.
TEST_P(DisplayModeRegisterTest, SetsUnchainedModeWithTheModesTimingAndClearsMemory) {
    const ModeCase& c = GetParam();
    scan_shift = 7;
    for (int plane = 0; plane < 4; ++plane) {
        machine.set_plane_byte(plane, 0, 0x5A);
        machine.set_plane_byte(plane, 0xFFFF, 0xA5);
    }
    mx_set_mode(c.mode, 0);

    EXPECT_EQ(mx_state.mode, c.mode);
    EXPECT_EQ(mx_state.mode_set, 1);
    EXPECT_EQ(mx_state.screen_width, c.width);
    EXPECT_EQ(mx_state.screen_height, c.height);
    // In the unchained layout, each address covers four pixels, one per plane.
    EXPECT_EQ(mx_state.screen_bytes, c.width / 4);
    EXPECT_EQ(scan_shift, c.scan_shift);

    // The BIOS mode 13h set runs first, and the layer then rewrites its registers.
    EXPECT_EQ(machine.bios_mode(), 0x13);
    EXPECT_EQ(machine.sequencer_reg(0x04), 0x06);  // chain-4 off
    EXPECT_EQ(machine.sequencer_reg(0x00), 0x03);  // running
    EXPECT_EQ(machine.sequencer_reg(0x02), 0x0F);
    EXPECT_EQ(machine.misc_output(), c.misc_output);
    EXPECT_EQ(machine.crtc_reg(0x14), 0x00);       // doubleword addressing off
    EXPECT_EQ(machine.crtc_reg(0x17), 0xE3);       // byte addressing
    EXPECT_EQ(machine.crtc_reg(0x09), c.max_scan_line);
    EXPECT_EQ(machine.crtc_reg(0x06), c.vertical_total);
    EXPECT_EQ(machine.crtc_reg(0x00), c.horizontal_total);
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(machine.plane_byte(plane, 0), 0);
        EXPECT_EQ(machine.plane_byte(plane, 0xFFFF), 0);
    }
}

// Each row gives the screen size and timing registers of one mode, 0 to 11.
INSTANTIATE_TEST_SUITE_P(
    DisplayAllModes, DisplayModeRegisterTest,
    ::testing::Values(ModeCase{0, 320, 200, 1, 0xE3, 0x41, 0xBF, 0x5F},
                      ModeCase{1, 320, 240, 1, 0xE3, 0x41, 0x0D, 0x5F},
                      ModeCase{2, 360, 200, 1, 0xE7, 0x41, 0xBF, 0x6B},
                      ModeCase{3, 360, 240, 1, 0xE7, 0x41, 0x0D, 0x6B},
                      ModeCase{4, 376, 564, 0, 0xE7, 0x61, 0x62, 0x6E},
                      ModeCase{5, 320, 400, 0, 0xE3, 0x40, 0xBF, 0x5F},
                      ModeCase{6, 320, 480, 0, 0xE3, 0x40, 0x0D, 0x5F},
                      ModeCase{7, 360, 400, 0, 0xE7, 0x40, 0xBF, 0x6B},
                      ModeCase{8, 360, 480, 0, 0xE7, 0x40, 0x0D, 0x6B},
                      ModeCase{9, 360, 360, 0, 0xE7, 0x40, 0xBF, 0x6B},
                      ModeCase{10, 376, 308, 0, 0xE7, 0x40, 0x62, 0x6E},
                      ModeCase{11, 376, 564, 0, 0xE7, 0x60, 0x62, 0x6E}));

// --- Each mode record, register by register ----------------------------------------

// The documented mode table, written out here as it is published: misc output,
// then the CRTC pairs "index=value" in the order the mode set writes them.
struct RecordCase {
    int16_t mode;
    uint8_t misc_output;
    const char* crtc_pairs;
};

// Modes whose record names no register 00h-05h keep the BIOS 320-pixel timing. The 360- and
// 376-pixel modes rewrite registers 00h-05h and select the other clock in misc output.
const RecordCase documented_records[] = {
    {0, 0xE3, "14h=00h, 17h=E3h"},
    {1, 0xE3, "06h=0Dh, 07h=3Eh, 09h=41h, 10h=EAh, 11h=ACh, 12h=DFh, 14h=00h, 15h=E7h, 16h=06h, 17h=E3h"},
    {2, 0xE7, "00h=6Bh, 01h=59h, 02h=5Ah, 03h=8Eh, 04h=5Eh, 05h=8Ah, 14h=00h, 17h=E3h"},
    {3, 0xE7, "00h=6Bh, 01h=59h, 02h=5Ah, 03h=8Eh, 04h=5Eh, 05h=8Ah, 06h=0Dh, 07h=3Eh, 09h=41h, 10h=EAh, "
              "11h=ACh, 12h=DFh, 13h=2Dh, 14h=00h, 15h=E7h, 16h=06h, 17h=E3h"},
    {4, 0xE7, "00h=6Eh, 01h=5Dh, 02h=5Eh, 03h=91h, 04h=62h, 05h=8Fh, 06h=62h, 07h=F0h, 09h=61h, 0Fh=31h, "
              "10h=37h, 11h=89h, 12h=33h, 13h=2Fh, 14h=00h, 15h=3Ch, 16h=5Ch, 17h=E3h"},
    {5, 0xE3, "09h=40h, 14h=00h, 17h=E3h"},
    {6, 0xE3, "06h=0Dh, 07h=3Eh, 09h=40h, 10h=EAh, 11h=ACh, 12h=DFh, 14h=00h, 15h=E7h, 16h=06h, 17h=E3h"},
    {7, 0xE7, "00h=6Bh, 01h=59h, 02h=5Ah, 03h=8Eh, 04h=5Eh, 05h=8Ah, 09h=40h, 14h=00h, 17h=E3h"},
    {8, 0xE7, "00h=6Bh, 01h=59h, 02h=5Ah, 03h=8Eh, 04h=5Eh, 05h=8Ah, 06h=0Dh, 07h=3Eh, 09h=40h, 10h=EAh, "
              "11h=ACh, 12h=DFh, 13h=2Dh, 14h=00h, 15h=E7h, 16h=06h, 17h=E3h"},
    {9, 0xE7, "00h=6Bh, 01h=59h, 02h=5Ah, 03h=8Eh, 04h=5Eh, 05h=8Ah, 09h=40h, 10h=88h, 11h=85h, 12h=67h, "
              "13h=2Dh, 14h=00h, 15h=6Dh, 16h=BAh, 17h=E3h"},
    {10, 0xE7, "00h=6Eh, 01h=5Dh, 02h=5Eh, 03h=91h, 04h=62h, 05h=8Fh, 06h=62h, 07h=0Fh, 09h=40h, 0Fh=31h, "
               "10h=37h, 11h=89h, 12h=33h, 13h=2Fh, 14h=00h, 15h=3Ch, 16h=5Ch, 17h=E3h"},
    {11, 0xE7, "00h=6Eh, 01h=5Dh, 02h=5Eh, 03h=91h, 04h=62h, 05h=8Fh, 06h=62h, 07h=F0h, 09h=60h, 0Fh=31h, "
               "10h=37h, 11h=89h, 12h=33h, 13h=2Fh, 14h=00h, 15h=3Ch, 16h=5Ch, 17h=E3h"},
};

// What the BIOS mode set 13h leaves in the CRT controller, registers 00h-18h.
constexpr uint8_t bios_crtc[0x19] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00,
                                     0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                     0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};

// Makes gtest name a failing case by its mode number.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << "mode " << c.mode; }

// Reads "XXh=YYh" items in order. For example, "14h=00h, 17h=E3h" yields (14h, 00h) then (17h,
// E3h).
std::vector<std::pair<uint8_t, uint8_t>> parse_pairs(const char* text) {
    std::vector<std::pair<uint8_t, uint8_t>> pairs;
    unsigned index = 0, value = 0;
    int used = 0;
    // %n is not counted in the return value of 2. It records how far the match reached, so the
    // text advances past each pair. The loop ends when no further pair matches, including at the
    // end of the string.
    while (std::sscanf(text, " %xh=%xh%n", &index, &value, &used) == 2) {
        pairs.emplace_back(static_cast<uint8_t>(index), static_cast<uint8_t>(value));
        text += used;
        // Pairs are separated by a comma, and the leading space in the format skips the blank that
        // follows it.
        if (*text == ',') ++text;
    }
    return pairs;
}

class DisplayModeRecordTest : public DisplayTest, public ::testing::WithParamInterface<RecordCase> {};

// Every register value of the record reaches the adapter, in the record's
// order, and every register the record does not name keeps its BIOS value:
// a wrong clock, index, value, order or count shows here.
TEST_P(DisplayModeRecordTest, WritesEveryValueOfTheRecordAndLeavesTheRestAsTheBiosSetThem) {
    const RecordCase& c = GetParam();
    const auto pairs = parse_pairs(c.crtc_pairs);
    start_trace();
    mx_set_mode(c.mode, 0);  // the screen width: the offset register gets width div 8
    // For example, mode 3 is 360 pixels wide and gets 360 / 8 = 45 = 2Dh, the same value its
    // record names for 13h.
    const uint8_t offset = static_cast<uint8_t>(mx_state.screen_width / 8);

    // The port writes: sequencer and clock, the unlock of 00h-07h (BIOS 8Eh
    // less bit 7), the pairs in order, all planes on, the offset register.
    std::vector<Out> expected = {out16(0x3C4, 0x0604), out16(0x3C4, 0x0100), out8(0x3C2, c.misc_output),
                                 out16(0x3C4, 0x0300), out8(0x3D4, 0x11),    out8(0x3D5, 0x0E)};
    // out16 puts the value in the high byte and the index in the low byte. Thus 17h=E3h becomes
    // the word E317h, written to 3D4h.
    for (auto [index, value] : pairs) {
        expected.push_back(out16(0x3D4, static_cast<uint16_t>(value << 8 | index)));
    }
    expected.push_back(out16(0x3C4, 0x0F02));
    expected.push_back(out8(0x3D4, 0x13));
    expected.push_back(out8(0x3D5, offset));
    const std::vector<Out> all = outs();
    // The search starts at the layer's first sequencer write, so a BIOS call before it may or may
    // not show in the trace. From there to the end, the trace must equal the list exactly, with
    // nothing extra after it.
    auto first = std::find(all.begin(), all.end(), expected.front());
    EXPECT_EQ(std::vector<Out>(first, all.end()), expected);

    // The adapter afterwards.
    uint8_t crtc[0x19];
    std::copy(std::begin(bios_crtc), std::end(bios_crtc), crtc);
    // Bit 7 of register 11h is cleared to unlock 00h-07h, turning the BIOS 8Eh into 0Eh. A record
    // that names 11h then overrides it.
    crtc[0x11] &= 0x7F;
    for (auto [index, value] : pairs) {
        crtc[index] = value;
    }
    // The offset register is written last, so its value wins even over a 13h pair in the record.
    crtc[0x13] = offset;
    for (uint8_t index = 0; index < 0x19; ++index) {
        EXPECT_EQ(machine.crtc_reg(index), crtc[index]) << "CRTC " << std::hex << int(index) << "h";
    }
    EXPECT_EQ(machine.misc_output(), c.misc_output);
    // Expected sequencer values by index: 0 is running, 2 enables all four planes, and 4 is 06h,
    // with chain-4 off.
    const uint8_t sequencer[5] = {0x03, 0x01, 0x0F, 0x00, 0x06};
    for (uint8_t index = 0; index < 5; ++index) {
        EXPECT_EQ(machine.sequencer_reg(index), sequencer[index]) << "sequencer " << int(index);
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayAllModes, DisplayModeRecordTest, ::testing::ValuesIn(documented_records),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

// Registers 00h-07h are locked by the BIOS mode; the mode set unlocks them
// before its pairs, and a pair with 11h locks them again.
TEST_F(DisplayModeTest, WritesTheRecordThroughTheCrtcLock) {
    // Mode 1's record writes 07h while the registers are unlocked, and only then writes 11h=ACh,
    // whose bit 7 locks them again.
    mx_set_mode(1, 0);
    EXPECT_EQ(machine.crtc_reg(0x07), 0x3E);
    EXPECT_EQ(machine.crtc_reg(0x11), 0xAC);
    EXPECT_EQ(machine.crtc_reg(0x12), 0xDF);
    EXPECT_EQ(machine.crtc_reg(0x10), 0xEA);
    // The 240-line timing of mode 1 refreshes near 60 Hz, and mode 0's 200-line timing refreshes
    // near 70 Hz.
    EXPECT_NEAR(machine.refresh_hz(), 59.71, 0.1);

    mx_set_mode(0, 0);
    // Mode 0's record does not name 07h, so the BIOS value 1Fh returns with the BIOS mode set.
    EXPECT_EQ(machine.crtc_reg(0x07), 0x1F);
    EXPECT_NEAR(machine.refresh_hz(), 70.09, 0.1);
}

TEST_F(DisplayModeTest, ProgramsTheSequencerAndClockInOrder) {
    start_trace();
    // The show's mode is mode 0 at width 812, so the offset register gets 812 / 8 = 101 = 65h.
    show_layout::set_mode();
    const std::vector<Out> all = outs();
    // Everything from the first write of the layer's own (the BIOS call before
    // it may or may not show in the trace).
    auto first = std::find(all.begin(), all.end(), out16(0x3C4, 0x0604));
    ASSERT_NE(first, all.end());
    const std::vector<Out> own(first, all.end());
    const std::vector<Out> expected = {
        out16(0x3C4, 0x0604), out16(0x3C4, 0x0100), out8(0x3C2, 0xE3),
        out16(0x3C4, 0x0300), out8(0x3D4, 0x11),    out8(0x3D5, 0x0E),
        out16(0x3D4, 0x0014), out16(0x3D4, 0xE317), out16(0x3C4, 0x0F02),
        out8(0x3D4, 0x13),    out8(0x3D5, 0x65),
    };
    EXPECT_EQ(own, expected);
}

// The state is built up first, so the test can see that a refused mode touches neither the adapter
// nor video memory.
TEST_F(DisplayModeTest, UnknownModeClearsTheStateAndLeavesTheAdapterAlone) {
    show_layout::set_mode();
    mx_set_split_screen(show_layout::kSplitLine);
    machine.set_plane_byte(2, 1234, 99);
    const uint8_t offset_before = machine.crtc_reg(0x13);
    const uint16_t compare_before = machine.line_compare();
    const uint8_t mode_before = machine.bios_mode();

    // Each of these values lies outside modes 0 to 11, one above the range, one negative and one
    // the int16_t maximum.
    for (const int16_t mode : {int16_t{12}, int16_t{-1}, int16_t{32767}}) {
        SCOPED_TRACE(mode);
        start_trace();
        EXPECT_EQ(mx_set_mode(mode, 320), -1);
        // A refused mode resets mx_state to its defaults, and the draw calls then treat the layer
        // as having no mode. The scan_shift set by the earlier mode stays as it was.
        EXPECT_EQ(state_differences(DisplayState{}, mx_state), "");
        EXPECT_EQ(scan_shift, 1);
        // Nothing at all is written to the ports, not even the BIOS mode set.
        EXPECT_TRUE(outs().empty());
        EXPECT_EQ(machine.plane_byte(2, 1234), 99);
        EXPECT_EQ(machine.crtc_reg(0x13), offset_before);
        EXPECT_EQ(machine.line_compare(), compare_before);
        EXPECT_EQ(machine.bios_mode(), mode_before);
    }
}

// The first mode set comes after a layout and a clip rectangle. The second comes from a default
// state. Equal results show that mx_set_mode carries nothing over from earlier fields.
TEST_F(DisplayModeTest, SetModeAgainStartsAfresh) {
    show_layout::set_layout();
    mx_set_clip_rect(1, 2, 3, 4);

    show_layout::set_mode();
    DisplayState fresh = mx_state;
    mx_state = DisplayState{};
    show_layout::set_mode();
    EXPECT_EQ(state_differences(fresh, mx_state), "");
    EXPECT_EQ(machine.attribute_reg(0x10) & 0x20, 0);  // the BIOS cleared pan compatibility
    // 3FFh, the largest line compare value, places the split below every scan line, so no split
    // shows.
    EXPECT_EQ(machine.line_compare(), 0x3FF);
    EXPECT_EQ(machine.start_address(), 0);
}

// The mode and split are set first, so there are fields that text mode could have cleared.
TEST_F(DisplayModeTest, TextModeChangesNoField) {
    mx_set_mode(3, 400);
    mx_set_split_screen(100);
    const DisplayState before = mx_state;
    mx_text_mode();
    EXPECT_EQ(machine.bios_mode(), 0x03);
    EXPECT_EQ(state_differences(before, mx_state), "");
    EXPECT_EQ(scan_shift, 1);
}

}  // namespace
}  // namespace display_test
