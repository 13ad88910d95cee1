// Scan-out: frames built line by line from the registers and memory as the
// beam passes, driven through ports and video memory directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "emu/machine.h"
#include "platform/emu/runtime.h"
#include "show/show.h"
#include "tests/support/emu_modes.h"

namespace {

using emu::Frame;
using emu::Machine;
using emu::Picoseconds;
using Pairs = std::vector<std::pair<uint8_t, uint8_t>>;

// The VGA ports used here: the attribute controller's shared index/data port, misc output, the
// sequencer index, the DAC write index and data, the CRTC index and data, and input status 1.
constexpr uint16_t kAttr = 0x3C0, kMisc = 0x3C2, kSeq = 0x3C4, kDacWrite = 0x3C8, kDacData = 0x3C9,
                   kCrtc = 0x3D4, kCrtcData = 0x3D5, kStatus = 0x3DA;
// Bit 3 of input status 1 is set while the vertical retrace is under way.
constexpr uint8_t kRetrace = 0x08;
// The offset register counts in units of two bytes here: 65h is 101, and 101 × 2 = 202.
constexpr uint16_t kRowBytes = 202;  // offset register 65h
constexpr int kRowInstructions = 23;   // the program's code after each row's block move

// Keeps a copy of every frame the machine hands over, in order, so a test can read the latest one
// or compare them all.
struct Collect : emu::FrameSink {
    void on_frame(const Frame& frame) override { frames.push_back(frame); }
    std::vector<Frame> frames;
};

// One word OUT carries the index in its low byte and the value in its high byte. For example,
// index 0Ch with 12h writes 120Ch to 3D4h.
void crtc(Machine& m, uint8_t index, uint8_t value) {
    m.out16(kCrtc, static_cast<uint16_t>(value << 8 | index));
}

using emu_test::kShowMode;
using emu_test::set_unchained_mode;

// The first loop leaves any retrace already under way; the second waits for the next one to begin.
// The call therefore always returns at a fresh retrace start, and each IN moves virtual time on.
void wait_for_retrace(Machine& m) {
    while (m.in8(kStatus) & kRetrace) {}
    while (!(m.in8(kStatus) & kRetrace)) {}
}

// The 16-bit start address is split across 0Dh (low byte) and 0Ch (high byte).
void set_start(Machine& m, uint16_t address) {
    crtc(m, 0x0D, static_cast<uint8_t>(address));
    crtc(m, 0x0C, static_cast<uint8_t>(address >> 8));
}

// The line compare has 10 bits: bits 0-7 go in 18h, bit 8 in 07h bit 4 and bit 9 in 09h bit 6.
// Both of the last two are read, modified and written back, so their other fields keep their
// values. For example, 272 is 110h: 18h gets 10h, 07h bit 4 is set and 09h bit 6 is cleared.
void set_line_compare(Machine& m, uint16_t line) {
    crtc(m, 0x18, static_cast<uint8_t>(line));
    m.out8(kCrtc, 0x07);
    m.out8(kCrtcData, static_cast<uint8_t>((m.in8(kCrtcData) & ~0x10) | (line >> 4 & 0x10)));
    m.out8(kCrtc, 0x09);
    m.out8(kCrtcData, static_cast<uint8_t>((m.in8(kCrtcData) & ~0x40) | (line >> 3 & 0x40)));
}

// Reading the status port first puts the flip-flop on index, so the first OUT always loads the
// index. Or-ing in 20h keeps the palette address source bit set.
void write_attribute(Machine& m, uint8_t index, uint8_t value) {
    m.in8(kStatus);
    m.out8(kAttr, static_cast<uint8_t>(0x20 | index));
    m.out8(kAttr, value);
}

// Memory row r holds r + 1 in every byte of every plane, except that the
// first bytes of each row count up so panning shows.
void fill_rows(Machine& m, int rows) {
    // Plane p's first byte of each row is 80h + p, so each pixel of a row's first four shows which
    // plane it came from. The other bytes hold r + 1 cut to 8 bits, so row 259 shows 4. 260 rows
    // end at offset 52519, below 64K.
    for (int r = 0; r < rows; ++r)
        for (int x = 0; x < kRowBytes; ++x)
            for (int p = 0; p < 4; ++p)
                m.set_plane_byte(p, static_cast<uint16_t>(r * kRowBytes + x),
                                 x == 0 ? static_cast<uint8_t>(0x80 + p) : static_cast<uint8_t>(r + 1));
}

// Pixels are stored one byte per pixel, row-major, with f.width bytes per scan line.
uint8_t pixel(const Frame& f, int line, int x) { return f.pixels[static_cast<size_t>(line) * f.width + x]; }

// The show's layout: split at screen row 136 (line compare 272), the
// scrollable area from memory row 64.
class EmuShowLayout : public ::testing::Test {
protected:
    // Two retraces after the sink is set make last() a whole frame drawn with these settings. A
    // frame that was already under way when the sink was attached is never delivered.
    EmuShowLayout() {
        set_unchained_mode(m, 0xE3, kShowMode);
        fill_rows(m, 260);
        write_attribute(m, 0x10, 0x61);  // pel panning compatibility on
        set_line_compare(m, 272);
        // Memory row 64 starts at 64 × 202 = 12928, and the rows below it are the split area's.
        set_start(m, 64 * kRowBytes);
        m.set_frame_sink(&sink);
        wait_for_retrace(m);
        wait_for_retrace(m);
    }
    const Frame& last() const { return sink.frames.back(); }
    Machine m;
    Collect sink;
};

TEST_F(EmuShowLayout, SplitStartsAfterTheLineCompareLineWithTheFirstRowShownTwice) {
    ASSERT_FALSE(sink.frames.empty());
    const Frame& f = last();
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.lines, 400);
    EXPECT_EQ(f.row_scan_lines, 2);
    // 70.086 is 25.175 MHz over 800 dots per line and 449 lines, the kHz25_449 used for mode 0
    // below.
    EXPECT_NEAR(f.refresh_hz, 70.086, 0.001);
    struct Expect {
        int line;
        uint8_t value;  // memory row + 1
    };
    const Expect rows[] = {
        {0, 65},  {1, 65},  {2, 66},  {271, 64 + 135 + 1}, {272, 64 + 136 + 1}, {273, 1}, {274, 1},
        {275, 2}, {276, 2}, {399, 64}};
    for (const Expect& e : rows) EXPECT_EQ(pixel(f, e.line, 8), e.value) << "scan line " << e.line;
}

// Pel panning 2 moves every line above the split by one pixel. Pixel 0 then shows plane 1's first
// byte (81h), pixel 2 shows plane 3 (83h) and pixel 3 shows byte 1 of row 200 (201). Below the
// split, mode control 61h leaves pixel 0 at 80h, while 41h, with the compatibility bit clear, pans
// it to 81h as well.
TEST_F(EmuShowLayout, PanningStopsAtTheSplitOnlyWhileTheCompatibilityBitIsSet) {
    struct Case {
        uint8_t mode_control;
        uint8_t below_split_first_pixel;
    };
    const Case cases[] = {{0x61, 0x80}, {0x41, 0x81}};
    for (const Case& c : cases) {
        write_attribute(m, 0x10, c.mode_control);
        write_attribute(m, 0x13, 2);  // one pixel
        wait_for_retrace(m);
        wait_for_retrace(m);
        const Frame& f = last();
        EXPECT_EQ(pixel(f, 0, 0), 0x81) << "top area panned by one pixel";
        EXPECT_EQ(pixel(f, 272, 2), 0x83);
        EXPECT_EQ(pixel(f, 272, 3), 201) << "next address";
        EXPECT_EQ(pixel(f, 273, 0), c.below_split_first_pixel) << "mode control " << int(c.mode_control);
        EXPECT_EQ(pixel(f, 399, 0), c.below_split_first_pixel);
    }
}

TEST_F(EmuShowLayout, StartAddressWrittenMidFrameShowsFromTheNextFrame) {
    while (m.scan_line() < 100 || m.scan_line() > 300) m.advance(1'000'000);
    size_t before = sink.frames.size();
    set_start(m, 10 * kRowBytes);
    wait_for_retrace(m);
    ASSERT_EQ(sink.frames.size(), before + 1);
    EXPECT_EQ(pixel(last(), 0, 8), 65) << "the frame under way keeps its start";
    EXPECT_EQ(pixel(last(), 399, 8), 64);
    wait_for_retrace(m);
    EXPECT_EQ(pixel(last(), 0, 8), 11);
    EXPECT_EQ(pixel(last(), 272, 8), 11 + 136);
}

TEST_F(EmuShowLayout, PelPanningWrittenDuringALineShowsFromTheNextLine) {
    while (m.scan_line() != 50) m.advance(2'000'000);
    write_attribute(m, 0x13, 4);  // two pixels, written within line 50
    ASSERT_EQ(m.scan_line(), 50);
    wait_for_retrace(m);
    const Frame& f = last();
    EXPECT_EQ(pixel(f, 50, 0), 0x80);
    EXPECT_EQ(pixel(f, 51, 0), 0x82);
}

TEST_F(EmuShowLayout, ARowsSecondLineShowsMemoryWrittenAfterItsFirst) {
    while (m.scan_line() != 20) m.advance(2'000'000);
    // Row 74 is on lines 20 and 21: change it between them.
    m.vram_write8(static_cast<uint16_t>(74 * kRowBytes + 5), 0xEE);
    wait_for_retrace(m);
    EXPECT_EQ(pixel(last(), 20, 20), 75);
    EXPECT_EQ(pixel(last(), 21, 20), 0xEE);
}

// Lines whose memory did not change are kept from the frame before; any
// write to the memory a line shows, by the program or the host, must show.
TEST_F(EmuShowLayout, ALineKeptFromTheLastFrameShowsEveryLaterWrite) {
    // through_cpu picks a program write through the CPU's path. Otherwise all four planes are set
    // directly as the host would.
    struct Write {
        bool through_cpu;
        uint16_t offset;  // in the split area (memory rows 0-63, screen lines 273-400)
        int line, x;
    };
    // Row 1 starts at 202 = 00CAh and runs over the 256-address block edge.
    const Write writes[] = {{true, kRowBytes + 10, 275, 40},
                            {true, kRowBytes + 60, 276, 240},
                            {false, kRowBytes + 53, 275, 212},
                            {true, 63 * kRowBytes + 79, 399, 316}};
    // Each write uses a new value, so a line still showing an earlier write cannot pass the check.
    uint8_t value = 0xE0;
    for (const Write& w : writes) {
        // The first retrace lets a frame be drawn before the write, so the line checked may be
        // kept from it; the second delivers the frame that must show the write.
        wait_for_retrace(m);
        if (w.through_cpu) {
            m.vram_write8(w.offset, value);
        } else {
            for (int p = 0; p < 4; ++p) m.set_plane_byte(p, w.offset, value);
        }
        wait_for_retrace(m);
        EXPECT_EQ(pixel(last(), w.line, w.x), value) << "offset " << w.offset;
        ++value;
    }
}

TEST_F(EmuShowLayout, EachLineKeepsThePaletteOfItsTimeAndPalettesAreShared) {
    // Lines 100 and 101 both show memory row 114, colour 115; the DAC entry
    // changes while line 100 is drawn.
    constexpr uint8_t kColour = 115;
    while (m.scan_line() != 100) m.advance(2'000'000);
    // The DAC write index takes the entry, then three data writes give its red, green and blue in
    // that order.
    m.out8(kDacWrite, kColour);
    for (uint8_t v : {63, 0, 0}) m.out8(kDacData, v);
    wait_for_retrace(m);
    const Frame& changed = last();
    ASSERT_EQ(changed.palettes.size(), 2u);
    EXPECT_EQ(changed.line_palette[0], changed.line_palette[100]);
    EXPECT_NE(changed.line_palette[100], changed.line_palette[101]);
    EXPECT_EQ(changed.palettes[changed.line_palette[101]][kColour * 3], 63);
    // frame_to_rgb with true gives one RGB line per scan line (400), and with false one per row
    // (200). dac_to_8bit turns 63 into 255.
    emu::RgbImage every = emu::frame_to_rgb(changed, true);
    const uint8_t* before = &every.rgb[(100 * 320 + 8) * 3];
    const uint8_t* after = &every.rgb[(101 * 320 + 8) * 3];
    const std::vector<uint8_t>& bios = changed.palettes[changed.line_palette[100]];
    EXPECT_EQ(before[1], emu::dac_to_8bit(bios[kColour * 3 + 1])) << "the BIOS colour";
    EXPECT_NE(before[1], 0);
    EXPECT_EQ(after[0], 255);
    EXPECT_EQ(after[1], 0);

    // Only the last entry changed, mid-frame: a palette of its own from there.
    while (m.scan_line() != 200) m.advance(2'000'000);
    m.out8(kDacWrite, 255);
    for (uint8_t v : {1, 2, 3}) m.out8(kDacData, v);
    wait_for_retrace(m);
    ASSERT_EQ(last().palettes.size(), 2u);
    EXPECT_NE(last().palettes[last().line_palette[0]][255 * 3 + 2], 3);
    EXPECT_EQ(last().palettes[last().line_palette[399]][255 * 3 + 2], 3);

    // The same values written again make no new palette.
    m.out8(kDacWrite, kColour);
    for (uint8_t v : {63, 0, 0}) m.out8(kDacData, v);
    wait_for_retrace(m);
    EXPECT_EQ(last().palettes.size(), 1u);

    emu::RgbImage rows = emu::frame_to_rgb(last(), false);
    EXPECT_EQ(rows.width, 320);
    EXPECT_EQ(rows.height, 200);
    const uint8_t* row50 = &rows.rgb[(50 * 320 + 8) * 3];
    EXPECT_EQ(row50[0], 255) << "colour (63, 0, 0) shown as 255";
    EXPECT_EQ(row50[2], 0);
    emu::RgbImage lines = emu::frame_to_rgb(last(), true);
    EXPECT_EQ(lines.height, 400);
}

// Maximum scan line (09h bits 0-4) repeats each row, 09h bit 7 doubles every
// scan line on top of it.
TEST(EmuScanOut, RowsRepeatForMaximumScanLineAndDoubleScan) {
    struct Case {
        uint8_t reg09;
        int lines_per_row;
    };
    const Case cases[] = {{0x40, 1}, {0x41, 2}, {0x43, 4}, {0xC0, 2}, {0xC1, 4}, {0x42, 3}};
    for (const Case& c : cases) {
        Machine m;
        set_unchained_mode(m, 0xE3, {{0x09, c.reg09}, {0x14, 0x00}, {0x17, 0xE3}, {0x13, 0x65}});
        fill_rows(m, 300);
        Collect sink;
        m.set_frame_sink(&sink);
        wait_for_retrace(m);
        wait_for_retrace(m);
        const Frame& f = sink.frames.back();
        EXPECT_EQ(f.row_scan_lines, c.lines_per_row) << std::hex << int(c.reg09);
        for (int line = 0; line < 300; line += 7)
            ASSERT_EQ(pixel(f, line, 8), static_cast<uint8_t>(line / c.lines_per_row + 1))
                << "09h " << std::hex << int(c.reg09) << std::dec << ", line " << line;
    }
}

TEST(EmuScanOut, AStartAddressNearTheTopWrapsAt64K) {
    Machine m;
    set_unchained_mode(m, 0xE3, kShowMode);
    for (int p = 0; p < 4; ++p) {
        m.set_plane_byte(p, 0xFFFF, 0x11);
        m.set_plane_byte(p, 0x0000, 0x22);
    }
    Collect sink;
    set_start(m, 0xFFFF);
    m.set_frame_sink(&sink);
    wait_for_retrace(m);
    wait_for_retrace(m);
    const Frame& f = sink.frames.back();
    EXPECT_EQ(pixel(f, 0, 3), 0x11);
    EXPECT_EQ(pixel(f, 0, 4), 0x22);
}

TEST(EmuScanOut, BiosMode13ShowsChainedMemoryAndTextModeIsBlack) {
    Machine m;
    m.bios_set_mode(0x13);
    m.vram_write8(321, 9);  // pixel (1, 1)
    Collect sink;
    m.set_frame_sink(&sink);
    wait_for_retrace(m);
    wait_for_retrace(m);
    const Frame& f = sink.frames.back();
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.lines, 400);
    EXPECT_EQ(pixel(f, 2, 1), 9);
    EXPECT_EQ(pixel(f, 3, 1), 9);
    EXPECT_EQ(pixel(f, 4, 1), 0);

    // After the switch to mode 03h, the frame is 720 wide at a slightly different refresh.
    m.bios_set_mode(0x03);
    wait_for_retrace(m);
    wait_for_retrace(m);
    const Frame& text = sink.frames.back();
    EXPECT_EQ(text.width, 720);
    EXPECT_EQ(text.lines, 400);
    EXPECT_NEAR(text.refresh_hz, 70.087, 0.001);
}

TEST(EmuScanOut, ASinkSetDuringAFrameGetsWholeFramesOnly) {
    Machine m;
    set_unchained_mode(m, 0xE3, kShowMode);
    fill_rows(m, 200);
    while (m.scan_line() < 100 || m.scan_line() > 300) m.advance(1'000'000);
    Collect sink;
    m.set_frame_sink(&sink);
    wait_for_retrace(m);
    EXPECT_TRUE(sink.frames.empty()) << "the frame under way began without the sink";
    wait_for_retrace(m);
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0].number + 1, m.frames_completed());
    EXPECT_EQ(pixel(sink.frames[0], 0, 8), 1);
    EXPECT_EQ(pixel(sink.frames[0], 399, 8), 200);
    m.set_frame_sink(nullptr);
    wait_for_retrace(m);
    EXPECT_EQ(sink.frames.size(), 1u);
}

// A rectangle copied in one call lands in memory, in the clock and on the
// screen exactly as its rows copied one by one followed by the plane's own
// code: rows before a line start show
// on that line, rows after it do not, and a copy cut by the stop time leaves
// the same rows written. The rows are odd-sized, wrap at 64 KB and are copied
// at many phases of the beam.
TEST(EmuScanOut, RowsCopiedInOneCallShowAsRowsCopiedOneByOne) {
    // The rows are written at offset, offset + 202 and so on. The 7 rows at FF00h run past 64K and
    // wrap to the bottom of memory.
    struct Copy {
        uint16_t offset, row_bytes, rows;
    };
    const Copy copies[] = {{64 * kRowBytes + 3, 2, 12}, {64 * kRowBytes + 40, 41, 30}, {0xFF00, 3, 7},
                           {64 * kRowBytes + 100, 1, 5}};  // the smallest: one byte a row
    std::vector<uint8_t> source(41 * 30);
    // Each profile prices instructions differently, so the comparison is repeated for every one.
    for (const emu::Profile& profile : emu::machine_profiles()) {
        Machine together(profile), apart(profile);
        Collect frames_together, frames_apart;
        for (Machine* m : {&together, &apart}) {
            set_unchained_mode(*m, 0xE3, kShowMode);
            set_start(*m, 64 * kRowBytes);
            m->out16(kSeq, 0x0402);  // plane 2 only
            // A stop 20 s of virtual time away ends the loop while a copy is under way. The two
            // machines must stop at the same row and the same moment.
            m->stop_at(m->now() + 20 * emu::kPicosecondsPerSecond);
            m->set_vram_trace(true);
        }
        together.set_frame_sink(&frames_together);
        apart.set_frame_sink(&frames_apart);
        bool stopped_together = false, stopped_apart = false;
        for (int n = 0; n < 4000 && !stopped_together; ++n) {
            const Copy& c = copies[n % std::size(copies)];
            // The source is refilled with a new pattern before every copy, so each copy's bytes
            // differ from the last.
            for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(n + i);
            try {
                together.vram_copy_in_rows(c.offset, source.data(), c.row_bytes, c.rows, kRowBytes,
                                           kRowInstructions);
            } catch (const emu::MachineStopped&) {
                stopped_together = true;
            }
            try {
                for (uint16_t r = 0; r < c.rows; ++r) {
                    // The uint16_t cast wraps the row's offset at 64K, just as the copy in one
                    // call does.
                    apart.vram_copy_in(static_cast<uint16_t>(c.offset + r * kRowBytes), source.data() + r * c.row_bytes,
                                       c.row_bytes);
                    // Charges the program's code after each row, so both machines run the same
                    // instructions.
                    apart.execute_after(kRowInstructions);
                }
            } catch (const emu::MachineStopped&) {
                stopped_apart = true;
            }
            // Between copies the beam moves on by an odd amount.
            for (Machine* m : {&together, &apart})
                if (!stopped_together) m->pause(3'777'777'777 + 1'000'000'000LL * (n % 5));
        }
        EXPECT_TRUE(stopped_together) << profile.name;
        EXPECT_EQ(stopped_together, stopped_apart) << profile.name;
        EXPECT_EQ(together.now(), apart.now()) << profile.name;
        ASSERT_EQ(frames_together.frames.size(), frames_apart.frames.size()) << profile.name;
        ASSERT_GT(frames_together.frames.size(), 100u);
        for (size_t f = 0; f < frames_together.frames.size(); ++f)
            ASSERT_EQ(frames_together.frames[f].pixels, frames_apart.frames[f].pixels) << profile.name << " frame " << f;
        // Traced as the row moves they are, each at its own time.
        const auto& rows_together = together.vram_trace();
        const auto& rows_apart = apart.vram_trace();
        ASSERT_EQ(rows_together.size(), rows_apart.size()) << profile.name;
        for (size_t i = 0; i < rows_together.size(); ++i) {
            ASSERT_EQ(rows_together[i].time, rows_apart[i].time) << profile.name << " row move " << i;
            ASSERT_EQ(rows_together[i].offset, rows_apart[i].offset) << profile.name << " row move " << i;
            ASSERT_EQ(rows_together[i].bytes, rows_apart[i].bytes) << profile.name << " row move " << i;
        }
        // A uint32_t counter lets the loop reach FFFFh and end; a uint16_t one would wrap to 0 and
        // never stop.
        for (uint32_t offset = 0; offset < 0x10000; ++offset)
            ASSERT_EQ(together.plane_byte(2, static_cast<uint16_t>(offset)),
                      apart.plane_byte(2, static_cast<uint16_t>(offset)))
                << profile.name << " offset " << offset;
    }
}

// Frames are counted even with no sink. 1'000'000'000'000 ps is one second, which gives about 70
// frames at 70.086 Hz.
TEST(EmuScanOut, NoSinkNoFramesButTheCountGoesOn) {
    Machine m;
    set_unchained_mode(m, 0xE3, kShowMode);
    uint64_t before = m.frames_completed();
    m.advance(1'000'000'000'000LL);  // one second
    EXPECT_NEAR(static_cast<double>(m.frames_completed() - before), 70.086, 1.0);
}

// --- The scan-out's shortcuts against the plain scan-out ----------------------
//
// With the shortcuts on, lines are drawn in runs when something they may show
// is about to change, kept from the frame before, or copied from the line
// above; the plain scan-out draws every line at its own start from memory.
// Each case does its writes on both at the same virtual times, around the
// beam (most between the two scan lines of a row), and every frame must
// come out the same.

// Moves the clock to `into` past the start of scan line `line`.
void go_to_line(Machine& m, int line, Picoseconds into = 0) {
    while (m.scan_line() == line) m.advance(1'000'000);
    while (m.scan_line() != line) m.advance(1'000'000);
    m.advance(into);
}

constexpr uint16_t kScreenRow30 = 94 * kRowBytes;  // memory row 94: screen row 30, lines 60 and 61
constexpr Picoseconds kMidLine = 12'000'000;       // 12 us into a line of 31.8 us

// A named sequence of writes, run on both the fast and the plain machine at the same virtual
// times.
struct ShortcutCase {
    const char* name;
    void (*act)(Machine& m);
};

const ShortcutCase kShortcutCases[] = {
    {"DAC written between a row's two scan lines",
     [](Machine& m) {
         go_to_line(m, 60, kMidLine);
         m.out8(kDacWrite, 95);  // memory row 94's colour
         for (uint8_t v : {63, 0, 0}) m.out8(kDacData, v);
     }},
    {"a fade: the DAC rewritten over the whole frame",
     [](Machine& m) {
         m.out8(kDacWrite, 0);
         // 768 writes from index 0 run through every entry's red, green and blue over several
         // lines; i × 7 is cut to 8 bits.
         for (int i = 0; i < 256 * 3; ++i) m.out8(kDacData, static_cast<uint8_t>(i * 7));
     }},
    {"pel panning written between a row's two scan lines",
     [](Machine& m) {
         go_to_line(m, 60, kMidLine);
         write_attribute(m, 0x13, 2);
     }},
    {"only the start address's low byte, for the next frame",
     [](Machine& m) { crtc(m, 0x0D, static_cast<uint8_t>(64 * kRowBytes + 1)); }},
    {"only the byte that panning brings in at the right edge, between frames",
     [](Machine& m) {
         write_attribute(m, 0x13, 2);  // one pixel: byte 80 of each row shows in plane 0
         wait_for_retrace(m);
         wait_for_retrace(m);
         // Screen row 56: its byte 80 is the first of a 256-byte block (5F00h),
         // not one of the blocks its other bytes lie in.
         m.set_plane_byte(0, 120 * kRowBytes + 80, 0xE0);
     }},
    {"line compare on the second and then the first scan line of a row",
     [](Machine& m) {
         go_to_line(m, 10);
         set_line_compare(m, 101);
         wait_for_retrace(m);
         go_to_line(m, 10);
         set_line_compare(m, 100);
     }},
    {"line compare moved above the beam and below it mid-frame",
     [](Machine& m) {
         go_to_line(m, 150);
         set_line_compare(m, 120);
         go_to_line(m, 200);
         set_line_compare(m, 301);
     }},
    {"start address, offset and maximum scan line written mid-frame",
     [](Machine& m) {
         go_to_line(m, 99, kMidLine);
         set_start(m, 3 * kRowBytes + 1);
         crtc(m, 0x13, 0x50);
         go_to_line(m, 201, kMidLine);
         crtc(m, 0x09, static_cast<uint8_t>((m.crtc_reg(0x09) & ~0x1F) | 3));
     }},
    {"a byte and a word written between a row's two scan lines",
     [](Machine& m) {
         go_to_line(m, 60, kMidLine);
         m.vram_write8(kScreenRow30 + 7, 0xE1);
         go_to_line(m, 62, kMidLine);
         m.vram_write16(kScreenRow30 + kRowBytes + 30, 0xE3E2);
     }},
    {"memory ahead of the beam, behind it and in the split area",
     [](Machine& m) {
         go_to_line(m, 60, kMidLine);
         m.vram_write8(kScreenRow30 + 4 * kRowBytes, 0xE4);
         m.vram_write8(kScreenRow30 - 4 * kRowBytes, 0xE5);
         go_to_line(m, 301, kMidLine);
         m.vram_write8(14 * kRowBytes + 9, 0xE6);  // split row 14: lines 301 and 302
     }},
    {"bitmap rows drawn across the beam, one plane",
     [](Machine& m) {
         // Sixty bytes, the first eight set and the rest zero, for 30 rows of 2 bytes. Each copy
         // starts at row 28, shifted by the line number, and runs across the lines being drawn.
         const uint8_t rows[2 * 30] = {0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE};
         // Map mask 4 writes plane 2 only; 0Fh puts back all four planes afterwards.
         m.out16(kSeq, 0x0402);
         for (int line : {56, 60, 63}) {
             go_to_line(m, line, kMidLine);
             m.vram_copy_in_rows(kScreenRow30 - 2 * kRowBytes + line, rows, 2, 30, kRowBytes);
         }
         m.out16(kSeq, 0x0F02);
     }},
    {"block moves and fills racing the beam",
     [](Machine& m) {
         // 3001 bytes is odd, about fifteen rows starting at row 29. The 2000-word fill starts at
         // row 44. The copy out only reads, so it must change neither screen.
         std::vector<uint8_t> bytes(3001);
         for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x40 + i % 50);
         go_to_line(m, 59, kMidLine);
         m.vram_copy_in(kScreenRow30 - kRowBytes, bytes.data(), static_cast<uint16_t>(bytes.size()));
         go_to_line(m, 90);
         m.vram_fill16(kScreenRow30 + 14 * kRowBytes, 0xEFF0, 2000);
         std::vector<uint8_t> out(999);
         m.vram_copy_out(out.data(), kScreenRow30, static_cast<uint16_t>(out.size()));
     }},
    {"the host's own write between a row's two scan lines",
     [](Machine& m) {
         go_to_line(m, 60, kMidLine);
         // The host writes plane 2 alone, bypassing the CPU path, between the row's two scan
         // lines.
         m.set_plane_byte(2, kScreenRow30 + 11, 0xF1);
     }},
    {"chain-4 writes while the CRT controller counts bytes",
     [](Machine& m) {
         // Memory mode 0Eh adds chain-4 to 06h, whose fields are extended memory 1, odd/even off 1
         // and chain-4 0; the last write puts 06h back. Each write falls on row 30 + a's first
         // line, at byte a × 4 + 3.
         m.out16(kSeq, 0x0E04);
         for (uint16_t a = 0; a < 8; ++a) {
             go_to_line(m, 60 + 2 * a, kMidLine);
             m.vram_write8(static_cast<uint16_t>(kScreenRow30 + a * kRowBytes + a * 4 + 3), 0xF2);
         }
         m.out16(kSeq, 0x0604);
     }},
    {"screen off, palette address source off, and back, mid-frame",
     [](Machine& m) {
         go_to_line(m, 100, kMidLine);
         // Sequencer 01h with 21h turns the screen off and 01h turns it back on. Attribute index
         // 00h, with bit 5 clear, turns the palette address source off and 20h turns it back on.
         m.out16(kSeq, 0x2101);
         m.vram_write8(kScreenRow30 + 20 * kRowBytes, 0xF3);
         go_to_line(m, 140, kMidLine);
         m.out16(kSeq, 0x0101);
         go_to_line(m, 180, kMidLine);
         m.in8(kStatus);
         m.out8(kAttr, 0x00);
         go_to_line(m, 220, kMidLine);
         m.in8(kStatus);
         m.out8(kAttr, 0x20);
     }},
    {"the line made longer and the dot clock changed mid-frame",
     [](Machine& m) {
         // Line 60 now ends about 29 us after the write, not 20 us: what is
         // written 22 us after it still shows on line 61.
         go_to_line(m, 60, kMidLine);
         crtc(m, 0x00, 0x7F);
         m.advance(22'000'000);
         write_attribute(m, 0x13, 0);
         m.vram_write8(kScreenRow30 + 9, 0xF4);
         crtc(m, 0x00, 0x5F);
         go_to_line(m, 100, kMidLine);
         m.out8(kMisc, 0xE7);
         m.vram_write8(kScreenRow30 + 40 * kRowBytes, 0xF5);
         go_to_line(m, 200, kMidLine);
         m.out8(kMisc, 0xE3);
     }},
    {"the text mode set mid-frame, then text written to the console",
     [](Machine& m) {
         go_to_line(m, 100, kMidLine);
         m.bios_set_mode(0x03);
         wait_for_retrace(m);
         go_to_line(m, 100, kMidLine);
         const char text[] = "Lines drawn late show what was there.";
         m.console_write(text, sizeof text - 1);
     }},
};

// Compares the frame count, widths, buffer sizes, then each line's pixels and the contents of the
// palette that line uses. Palettes are compared by contents, so the two scan-outs need not number
// their palettes alike.
void expect_same_frames(const char* name, const Collect& fast, const Collect& plain) {
    ASSERT_EQ(fast.frames.size(), plain.frames.size()) << name;
    for (size_t f = 0; f < fast.frames.size(); ++f) {
        const Frame& a = fast.frames[f];
        const Frame& b = plain.frames[f];
        ASSERT_EQ(a.width, b.width) << name << ", frame " << f;
        ASSERT_EQ(a.pixels.size(), b.pixels.size()) << name << ", frame " << f;
        for (int line = 0; line < a.lines; ++line) {
            const size_t at = static_cast<size_t>(line) * a.width;
            ASSERT_TRUE(std::equal(a.pixels.begin() + at, a.pixels.begin() + at + a.width, b.pixels.begin() + at))
                << name << ", frame " << f << ", line " << line;
            ASSERT_EQ(a.palettes[a.line_palette[line]], b.palettes[b.line_palette[line]])
                << name << ", frame " << f << ", line " << line;
        }
    }
}

// Both machines get the show's layout, and the sinks are attached after it, so each collects the
// same frames. The machines run one after the other but reach the same virtual times, and equal
// now() checks that the shortcuts cost no time.
TEST(EmuScanOut, ShortcutsGiveThePlainScanOutsFrames) {
    for (const ShortcutCase& c : kShortcutCases) {
        Machine fast, plain;
        Collect fast_frames, plain_frames;
        plain.set_scanout_shortcuts(false);
        for (Machine* m : {&fast, &plain}) {
            set_unchained_mode(*m, 0xE3, kShowMode);
            fill_rows(*m, 260);
            write_attribute(*m, 0x10, 0x61);
            set_line_compare(*m, 272);
            set_start(*m, 64 * kRowBytes);
        }
        fast.set_frame_sink(&fast_frames);
        plain.set_frame_sink(&plain_frames);
        for (Machine* m : {&fast, &plain}) {
            wait_for_retrace(*m);
            wait_for_retrace(*m);  // a frame drawn before: lines may be kept from it
            c.act(*m);
            wait_for_retrace(*m);
            wait_for_retrace(*m);
        }
        EXPECT_EQ(fast.now(), plain.now()) << c.name;
        expect_same_frames(c.name, fast_frames, plain_frames);
    }
}

// The show itself: letters drawn while the beam passes, the scroll, the fade-in.
TEST(EmuScanOut, ShortcutsGiveThePlainScanOutsFramesOfTheShow) {
    // A 64-bit FNV-1a hash of each frame's pixels and of every line's palette, folded line by
    // line. Only the hashes are kept, not whole frames.
    struct Hashes : emu::FrameSink {
        void on_frame(const Frame& f) override {
            uint64_t h = 0xcbf29ce484222325ULL;
            for (int line = 0; line < f.lines; ++line) {
                for (int x = 0; x < f.width; ++x) h = (h ^ f.pixels[static_cast<size_t>(line) * f.width + x]) * 0x100000001b3ULL;
                for (uint8_t v : f.palettes[f.line_palette[line]]) h = (h ^ v) * 0x100000001b3ULL;
            }
            hashes.push_back(h);
        }
        std::vector<uint64_t> hashes;
    };
    Hashes fast_frames, plain_frames;
    // The same program runs for 5 s of virtual time with the shortcuts on and then off. Over 300
    // frames are expected, about 350 at 70 Hz.
    for (bool shortcuts : {true, false}) {
        Machine m;
        EmuRuntime runtime;
        runtime.capture_output(true);
        m.set_scanout_shortcuts(shortcuts);
        m.set_frame_sink(shortcuts ? &fast_frames : &plain_frames);
        m.stop_at(5 * emu::kPicosecondsPerSecond);
        run_program(m, runtime, program_main);
    }
    ASSERT_GT(fast_frames.hashes.size(), 300u);
    EXPECT_EQ(fast_frames.hashes, plain_frames.hashes);
}

// One display mode: its number, the misc output byte, the CRTC index/value pairs, and the width,
// lines, scan lines per row and refresh expected.
struct ModeCase {
    int mode;
    uint8_t misc;
    Pairs pairs;
    int width, lines, row_scan_lines;
    double hz;
};

class EmuScanOutModes : public ::testing::TestWithParam<ModeCase> {};

// The display layer's twelve modes, each at its own size and refresh.
TEST_P(EmuScanOutModes, FrameHasTheModesSizeAndRefresh) {
    const ModeCase& c = GetParam();
    Machine m;
    set_unchained_mode(m, c.misc, c.pairs);
    Collect sink;
    m.set_frame_sink(&sink);
    wait_for_retrace(m);
    wait_for_retrace(m);
    Picoseconds t0 = m.now();
    wait_for_retrace(m);
    double measured = 1e12 / static_cast<double>(m.now() - t0);
    const Frame& f = sink.frames.back();
    EXPECT_EQ(f.width, c.width) << "mode " << c.mode;
    EXPECT_EQ(f.lines, c.lines) << "mode " << c.mode;
    EXPECT_EQ(f.row_scan_lines, c.row_scan_lines) << "mode " << c.mode;
    EXPECT_NEAR(f.refresh_hz, c.hz, 0.01) << "mode " << c.mode;
    EXPECT_NEAR(measured, c.hz, 0.01) << "mode " << c.mode;
}

// k360 sets CRTC 00h-05h, k480 sets 06h, 07h, 10h-12h, 15h and 16h, and k376 sets both groups and
// more.
const Pairs k360 = {{0x00, 0x6B}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x8E}, {0x04, 0x5E}, {0x05, 0x8A}};
const Pairs k480 = {{0x06, 0x0D}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0xAC},
                    {0x12, 0xDF}, {0x15, 0xE7}, {0x16, 0x06}};
const Pairs k376 = {{0x00, 0x6E}, {0x01, 0x5D}, {0x02, 0x5E}, {0x03, 0x91}, {0x04, 0x62},
                    {0x05, 0x8F}, {0x06, 0x62}, {0x0F, 0x31}, {0x10, 0x37}, {0x11, 0x89},
                    {0x12, 0x33}, {0x13, 0x2F}, {0x15, 0x3C}, {0x16, 0x5C}};

// Adds 14h = 00h and 17h = E3h to every mode. The sort is stable, so any index listed twice keeps
// the order in which it was given.
Pairs join(std::initializer_list<Pairs> parts) {
    Pairs all;
    for (const Pairs& p : parts) all.insert(all.end(), p.begin(), p.end());
    all.push_back({0x14, 0x00});
    all.push_back({0x17, 0xE3});
    // The records list their registers by index (07h before the protecting 11h).
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return all;
}

// Each refresh is the dot clock over dots per line times lines per frame. For example, 25.175e6 /
// (800 × 527) is about 59.71 Hz and 28.322e6 / (920 × 612) about 50.30 Hz.
constexpr double kHz25_449 = 25.175e6 / (800.0 * 449), kHz25_527 = 25.175e6 / (800.0 * 527);
constexpr double kHz28_449 = 28.322e6 / (896.0 * 449), kHz28_527 = 28.322e6 / (896.0 * 527);
constexpr double kHz376 = 28.322e6 / (920.0 * 612);

// Modes 0-4 show each row on two scan lines and modes 5-11 on one. Misc E7h is paired with the
// 28.322 MHz refresh figures, E3h with the 25.175 MHz ones.
INSTANTIATE_TEST_SUITE_P(
    EmuTable, EmuScanOutModes,
    ::testing::Values(
        ModeCase{0, 0xE3, join({}), 320, 400, 2, kHz25_449},
        ModeCase{1, 0xE3, join({k480, {{0x09, 0x41}}}), 320, 480, 2, kHz25_527},
        ModeCase{2, 0xE7, join({k360}), 360, 400, 2, kHz28_449},
        ModeCase{3, 0xE7, join({k360, k480, {{0x09, 0x41}, {0x13, 0x2D}}}), 360, 480, 2, kHz28_527},
        ModeCase{4, 0xE7, join({k376, {{0x07, 0xF0}, {0x09, 0x61}}}), 376, 564, 2, kHz376},
        ModeCase{5, 0xE3, join({{{0x09, 0x40}}}), 320, 400, 1, kHz25_449},
        ModeCase{6, 0xE3, join({k480, {{0x09, 0x40}}}), 320, 480, 1, kHz25_527},
        ModeCase{7, 0xE7, join({k360, {{0x09, 0x40}}}), 360, 400, 1, kHz28_449},
        ModeCase{8, 0xE7, join({k360, k480, {{0x09, 0x40}, {0x13, 0x2D}}}), 360, 480, 1, kHz28_527},
        ModeCase{9, 0xE7,
                 join({k360,
                       {{0x09, 0x40},
                        {0x10, 0x88},
                        {0x11, 0x85},
                        {0x12, 0x67},
                        {0x13, 0x2D},
                        {0x15, 0x6D},
                        {0x16, 0xBA}}}),
                 360, 360, 1, kHz28_449},
        ModeCase{10, 0xE7, join({k376, {{0x07, 0x0F}, {0x09, 0x40}}}), 376, 308, 1, 28.322e6 / (920.0 * 356)},
        ModeCase{11, 0xE7, join({k376, {{0x07, 0xF0}, {0x09, 0x60}}}), 376, 564, 1, kHz376}),
    [](const auto& info) { return "mode" + std::to_string(info.param.mode); });

}  // namespace
