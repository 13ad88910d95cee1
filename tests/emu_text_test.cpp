// The text mode of the emulated PC: the DOS console writing through the BIOS
// teletype, and the scan-out drawing cells from the text buffer and the font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emu/machine.h"
#include "emu/text_font.h"
#include "platform/emu/runtime.h"

namespace {

using emu::Frame;
using emu::Machine;

constexpr int kColumns = 80;
constexpr uint16_t kAttr = 0x3C0, kStatus = 0x3DA, kCrtc = 0x3D4;

// Row `row` of the screen as text, trailing spaces removed.
std::string screen_row(const Machine& m, int row) {
    std::string text;
    for (int column = 0; column < kColumns; ++column)
        text += static_cast<char>(m.plane_byte(0, static_cast<uint16_t>(2 * (row * kColumns + column))));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

uint16_t hardware_cursor(const Machine& m) {
    return static_cast<uint16_t>(m.crtc_reg(0x0E) << 8 | m.crtc_reg(0x0F));
}

// 25 numbered lines "L0".."L24", each ended by CR LF: the last line feed
// scrolls the screen up by one.
std::string twenty_five_lines() {
    std::string text;
    for (int i = 0; i < 25; ++i) text.append("L").append(std::to_string(i)).append("\r\n");
    return text;
}

struct TeletypeCase {
    const char* name;
    std::string input;
    std::vector<std::string> rows;  // the screen's first rows afterwards
    int cursor_row;
    int cursor_column;
};

class EmuTeletype : public testing::TestWithParam<TeletypeCase> {};

TEST_P(EmuTeletype, PutsTheTextAndTheCursorWhereDosDoes) {
    const TeletypeCase& c = GetParam();
    Machine m;  // power-on: the text mode, cleared, cursor at the top left
    m.console_write(c.input.data(), c.input.size());
    for (size_t row = 0; row < c.rows.size(); ++row) {
        EXPECT_EQ(screen_row(m, static_cast<int>(row)), c.rows[row]) << "row " << row;
    }
    EXPECT_EQ(m.cursor_row(), c.cursor_row);
    EXPECT_EQ(m.cursor_column(), c.cursor_column);
    EXPECT_EQ(hardware_cursor(m), c.cursor_row * kColumns + c.cursor_column);
}

INSTANTIATE_TEST_SUITE_P(
    EmuCases, EmuTeletype,
    testing::Values(
        TeletypeCase{"Characters", "Hello", {"Hello", ""}, 0, 5},
        TeletypeCase{"CarriageReturnOverwrites", "abc\rX", {"Xbc"}, 0, 1},
        TeletypeCase{"LineFeedKeepsTheColumn", "ab\ncd", {"ab", "  cd"}, 1, 4},
        TeletypeCase{"CarriageReturnLineFeed", "ab\r\ncd", {"ab", "cd"}, 1, 2},
        TeletypeCase{"BackspaceMovesLeftWithoutErasing", "abc\b", {"abc"}, 0, 2},
        TeletypeCase{"BackspaceThenACharacterOverwrites", "abc\bX", {"abX"}, 0, 3},
        TeletypeCase{"BackspaceStopsAtColumnZero", "a\r\n\b*", {"a", "*"}, 1, 1},
        TeletypeCase{"BellShowsNothing", "a\ab", {"ab"}, 0, 2},
        TeletypeCase{"TabToTheNextMultipleOfEight", "a\tb", {"a       b"}, 0, 9},
        TeletypeCase{"EightyCharactersEndAtTheNextRow", std::string(80, 'x'), {std::string(80, 'x'), ""}, 1, 0},
        TeletypeCase{"TheEightyFirstWraps", std::string(80, 'x') + "y", {std::string(80, 'x'), "y"}, 1, 1},
        TeletypeCase{"LineFeedOnTheLastRowScrolls", twenty_five_lines(), {"L1", "L2"}, 24, 0},
        TeletypeCase{"WrapOnTheLastRowScrolls", std::string(24, '\n') + std::string(81, 'z'),
                     {"", ""}, 24, 1}),
    [](const testing::TestParamInfo<TeletypeCase>& info) { return std::string(info.param.name); });

TEST(EmuTeletype, ScrollingBlanksTheLastRowInTheDefaultAttribute) {
    Machine m;
    m.set_plane_byte(1, 2 * 24 * kColumns, 0x4F);  // a stray attribute on the last row
    std::string text = twenty_five_lines() + std::string(24, '\n') + std::string(81, 'z');
    m.console_write(text.data(), text.size());
    EXPECT_EQ(screen_row(m, 23), std::string(80, 'z'));
    EXPECT_EQ(screen_row(m, 24), "z");
    for (int column = 0; column < kColumns; ++column)
        EXPECT_EQ(m.plane_byte(1, static_cast<uint16_t>(2 * (24 * kColumns + column))), 0x07) << column;
}

TEST(EmuTeletype, GraphicsModesDropConsoleOutput) {
    Machine m;
    m.bios_set_mode(0x13);
    m.console_write("abc", 3);
    EXPECT_EQ(m.plane_byte(0, 0), 0);
    m.bios_set_mode(0x03);  // the mode set clears the screen and homes the cursor
    EXPECT_EQ(screen_row(m, 0), "");
    EXPECT_EQ(m.cursor_row(), 0);
    EXPECT_EQ(m.cursor_column(), 0);
}

// The run time writes standard output to the console as a DOS C run time in
// text mode does (each line feed after a carriage return) and hands the host
// the bytes unchanged.
TEST(EmuTeletype, StandardOutputReachesTheScreenWithCarriageReturns) {
    Machine m;
    EmuRuntime runtime;
    runtime.capture_output(true);
    pc_bind(&m, &runtime);
    runtime.write_stdout("ab\ncd\n", 6);
    runtime.write_stderr("err", 3);
    pc_bind(nullptr, nullptr);
    EXPECT_EQ(runtime.captured_stdout(), "ab\ncd\n");
    EXPECT_EQ(screen_row(m, 0), "ab");
    EXPECT_EQ(screen_row(m, 1), "cd");
    EXPECT_EQ(screen_row(m, 2), "err");
}

// --- Scan-out -----------------------------------------------------------------

struct Collect : emu::FrameSink {
    void on_frame(const Frame& frame) override { frames.push_back(frame); }
    std::vector<Frame> frames;
};

void write_attribute(Machine& m, uint8_t index, uint8_t value) {
    m.in8(kStatus);
    m.out8(kAttr, static_cast<uint8_t>(0x20 | index));
    m.out8(kAttr, value);
}

void put_cell(Machine& m, int row, int column, uint8_t character, uint8_t attribute) {
    auto at = static_cast<uint16_t>(2 * (row * kColumns + column));
    m.set_plane_byte(0, at, character);
    m.set_plane_byte(1, at, attribute);
}

// The text-mode DAC entry of a 4-bit colour with the BIOS attribute palette:
// 0-5 and 7 as they are, 6 (brown) at 14h, 8-15 at 38h-3Fh.
uint8_t bios_dac_index(uint8_t colour) {
    static constexpr uint8_t kPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                             0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    return kPalette[colour & 0x0F];
}

// Refreshes from power-on until `count` have been collected.
std::vector<Frame> refreshes(Machine& m, size_t count) {
    Collect sink;
    m.set_frame_sink(&sink);
    while (sink.frames.size() < count) m.advance(emu::kPicosecondsPerSecond / 100);
    m.set_frame_sink(nullptr);
    return sink.frames;
}

// The 9 dots of one scan line of a cell.
std::vector<uint8_t> cell_dots(const Frame& f, int row, int column, int line) {
    auto from = f.pixels.begin() + (row * 16 + line) * f.width + column * 9;
    return {from, from + 9};
}

// The dots a glyph row shows: 8 from the font, the 9th as given.
std::vector<uint8_t> expected_dots(uint8_t bits, bool ninth, uint8_t fg, uint8_t bg) {
    std::vector<uint8_t> dots;
    for (int dot = 7; dot >= 0; --dot) dots.push_back((bits >> dot & 1) ? fg : bg);
    dots.push_back(ninth ? fg : bg);
    return dots;
}

TEST(EmuTextScanOut, TheModeIs720x400At70HzWithTheFontsGlyphsInTheAttributesColours) {
    Machine m;
    put_cell(m, 3, 10, 'A', 0x1E);  // yellow on blue
    const Frame f = refreshes(m, 2).back();
    EXPECT_EQ(f.width, 720);
    EXPECT_EQ(f.lines, 400);
    EXPECT_NEAR(f.refresh_hz, 28.322e6 / (900.0 * 449.0), 0.001);
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(cell_dots(f, 3, 10, line),
                  expected_dots(emu::kTextFont['A'][line], false, bios_dac_index(0xE), bios_dac_index(0x1)))
            << "line " << line;
    }
    // The DAC shows those entries as the BIOS's text colours: 3Eh is yellow.
    const auto& dac = f.palettes[f.line_palette[3 * 16]];
    EXPECT_EQ(dac[0x3E * 3 + 0], 0x3F);
    EXPECT_EQ(dac[0x3E * 3 + 1], 0x3F);
    EXPECT_EQ(dac[0x3E * 3 + 2], 0x15);
}

// The 9th dot repeats the 8th only for the line-drawing characters C0h-DFh,
// and only while line graphics (attribute 10h bit 2) is on.
TEST(EmuTextScanOut, TheNinthDotRepeatsTheEighthForLineDrawingCharacters) {
    struct Case {
        uint8_t character;
        bool line_graphics;
        bool repeats;
    };
    for (Case c : {Case{0xC4, true, true}, Case{0xDB, true, true}, Case{0xC4, false, false},
                   Case{0xBF, true, false}, Case{0xE0, true, false}}) {
        SCOPED_TRACE(testing::Message() << std::hex << int{c.character} << " line graphics " << c.line_graphics);
        Machine m;
        write_attribute(m, 0x10, c.line_graphics ? 0x0C : 0x08);
        put_cell(m, 1, 0, c.character, 0x07);  // clear of the cursor at row 0
        const Frame f = refreshes(m, 2).back();
        for (int line = 0; line < 16; ++line) {
            uint8_t bits = emu::kTextFont[c.character][line];
            EXPECT_EQ(cell_dots(f, 1, 0, line), expected_dots(bits, c.repeats && (bits & 1), 0x07, 0x00));
        }
    }
}

// Attribute bit 7 blinks the character (16 refreshes shown, 16 hidden) while
// attribute 10h bit 3 is set; cleared, it brightens the background instead.
TEST(EmuTextScanOut, AttributeBitSevenBlinksOrBrightensTheBackground) {
    for (bool blink : {true, false}) {
        SCOPED_TRACE(blink ? "blink" : "intensity");
        Machine m;
        write_attribute(m, 0x10, blink ? 0x0C : 0x04);
        put_cell(m, 1, 0, 0xDB, 0x9E);  // a full block, yellow on (bright) blue, clear of the cursor
        put_cell(m, 1, 1, ' ', 0x9E);   // the background alone
        const std::vector<Frame> frames = refreshes(m, 64);
        const uint8_t background = bios_dac_index(blink ? 0x1 : 0x9);
        for (const Frame& f : frames) {
            bool hidden = blink && (f.number >> 4 & 1);
            EXPECT_EQ(f.pixels[24 * f.width + 3], hidden ? background : bios_dac_index(0xE)) << f.number;
            EXPECT_EQ(f.pixels[24 * f.width + 9 + 3], background) << f.number;
        }
    }
}

// The cursor fills rows 13-14 of its cell in the cell's foreground colour,
// 8 refreshes on and 8 off, and not at all while CRTC 0Ah bit 5 is set.
TEST(EmuTextScanOut, TheCursorBlinksOnItsRowsAtTheCursorLocation) {
    for (bool off : {false, true}) {
        SCOPED_TRACE(off ? "cursor off" : "cursor on");
        Machine m;
        m.console_write("ab", 2);  // the cursor to row 0, column 2
        put_cell(m, 0, 2, ' ', 0x02);
        if (off) m.out16(kCrtc, 0x200A | 0x0D00);
        const std::vector<Frame> frames = refreshes(m, 32);
        for (const Frame& f : frames) {
            bool lit = !off && !(f.number >> 3 & 1);
            for (int line = 0; line < 16; ++line) {
                bool cursor_line = lit && (line == 13 || line == 14);
                EXPECT_EQ(cell_dots(f, 0, 2, line), std::vector<uint8_t>(9, cursor_line ? 0x02 : 0x00))
                    << "refresh " << f.number << " line " << line;
            }
        }
    }
}

}  // namespace
