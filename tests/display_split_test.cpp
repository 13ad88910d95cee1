// Start address, split screen, double buffering and the clip rectangle.
#include <string>
#include <vector>

#include "tests/support/display_fixture.h"
#include "tests/support/show_layout.h"

namespace display_test {
namespace {

using DisplaySplitTest = DisplayTest;

// Brings the display to the show's state. The tests below expect its main page at 12928, its split
// at row 136 and, after a flip, a second page at 39188.
void show_setup() {
    show_layout::set_layout();
}

// An operation with the set-up it needs, for tables of operations.
struct Operation {
    // Printed by PrintTo and used as the test name, so failures and test lists show this name.
    const char* name;
    // Runs again before every call moment, so no moment inherits the previous one's display state.
    void (*setup)();
    void (*run)();
};
// gtest looks this overload up for parameter values, so failure messages print the operation's
// name instead of the struct's bytes.
void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

// --- Start address ----------------------------------------------------------------

struct StartCase {
    const char* name;
    bool show_state;  // after the show's set-up, else after show_layout::set_mode()
    uint16_t x;
    uint16_t y;
    // Expected CRTC start: the page offset plus y times 202 bytes plus x >> 2, kept to 16 bits so
    // it wraps past FFFFh.
    uint16_t address;
    // Expected attribute register 13h: (x & 3) * 2, for example x = 5 gives 2 and x = 6 gives 4.
    uint8_t panning;
};

class DisplayStartTest : public DisplayTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(DisplayStartTest, WritesAddressAndPanningAndReturnsAtRetraceStart) {
    const StartCase& c = GetParam();
    if (c.show_state) {
        show_setup();
    } else {
        show_layout::set_mode();
    }
    // Preset to 1 so the check below proves that a successful set_start clears it.
    mx_state.error_flag = 1;
    mx_set_start(c.x, c.y);
    EXPECT_EQ(machine.start_address(), c.address);
    EXPECT_EQ(machine.attribute_reg(0x13), c.panning);
    // The byte column is stored even when the address wraps or x lies beyond a row.
    EXPECT_EQ(mx_state.start_x_byte, c.x >> 2);
    EXPECT_EQ(mx_state.error_flag, 0);
    // The call returns inside the vertical retrace, not before it.
    EXPECT_TRUE(machine.in_vertical_retrace());
}

INSTANTIATE_TEST_SUITE_P(
    DisplayStarts, DisplayStartTest,
    ::testing::Values(StartCase{"ShowX8", true, 8, 0, 12930, 0},
                      StartCase{"ShowX5", true, 5, 0, 12929, 2},
                      StartCase{"ShowX6", true, 6, 0, 12929, 4},
                      StartCase{"ShowPastMaxStartX", true, 1000, 10, 12928 + 2020 + 250, 0},
                      StartCase{"ShowWrapsPastFFFFh", true, 3, 300, (300 * 202 + 12928) - 65536, 6},
                      StartCase{"PlainX8", false, 8, 0, 2, 0},
                      StartCase{"PlainX5Y3", false, 5, 3, 3 * 202 + 1, 2},
                      StartCase{"PlainX7Y400Wraps", false, 7, 400, 400 * 202 - 65536 + 1, 6},
                      StartCase{"PlainXFFFFhUnsigned", false, 0xFFFF, 0, 0x3FFF, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplaySplitTest, StartAddressGoesLowByteFirstThenPanning) {
    show_setup();
    start_trace();
    mx_set_start(5, 0);  // 12929 = 3281h
    // 810Dh puts low byte 81h in CRTC index 0Dh, then 320Ch puts high byte 32h in index 0Ch. On
    // port 3C0h, 33h selects attribute index 13h with bit 5 set, which keeps the VGA screen
    // enabled, and 02h is the panning for x & 3 = 1.
    const std::vector<Out> expected = {out16(0x3D4, 0x810D), out16(0x3D4, 0x320C),
                                       out8(0x3C0, 0x33), out8(0x3C0, 0x02)};
    EXPECT_EQ(outs(), expected);
}

// The start address is written while the display is active, never in a
// blanking interval, so that both bytes reach the CRTC before the retrace
// that latches them; the operation returns when that retrace begins.
class DisplayStartWaitTest : public DisplayTest, public ::testing::WithParamInterface<Operation> {};

TEST_P(DisplayStartWaitTest, WritesTheStartWhileDisplayActiveAndReturnsAtTheNextRetraceStart) {
    const Operation& op = GetParam();
    // Each moment places the beam at a different point of the frame before the call.
    for (const Moment& moment : call_moments) {
        SCOPED_TRACE(moment.name);
        op.setup();
        // Runs the emulated machine until the beam reaches the moment, and returns a clock for
        // checking retrace timing from then on.
        const RetraceClock clock = beam_to(machine, moment);
        start_trace();
        op.run();
        const emu::Picoseconds returned = machine.now();

        std::vector<emu::PortWrite> start_writes;
        for (const emu::PortWrite& w : machine.trace()) {
            // In a 16-bit out to 3D4h the low byte is the CRTC index and the high byte is the
            // data.
            const uint8_t index = w.value & 0xFF;
            if (w.port == 0x3D4 && w.bits == 16 && (index == 0x0C || index == 0x0D)) {
                start_writes.push_back(w);
            }
        }
        // One write for each start byte; a repeated or missing write fails here.
        ASSERT_EQ(start_writes.size(), 2u);
        for (const emu::PortWrite& w : start_writes) {
            // Bit 0 of the input status is set while the display is blanked, so it must be clear
            // at both writes.
            EXPECT_EQ(w.input_status & 0x01, 0) << "start byte " << std::hex << (w.value & 0xFF)
                                                << "h written while the display was blanked";
        }
        EXPECT_TRUE(machine.in_vertical_retrace());
        // The return must fall on the first retrace start after the last start byte was written.
        EXPECT_TRUE(clock.at_next_retrace_start(start_writes.back().time, returned));
    }
}

INSTANTIATE_TEST_SUITE_P(
    DisplayOperations, DisplayStartWaitTest,
    ::testing::Values(Operation{"SetStart", show_setup, [] { mx_set_start(5, 0); }},
                      Operation{"PageFlip", show_setup, [] { mx_page_flip(3, 1); }},
                      Operation{"SetSplitScreen", [] { show_layout::set_mode(); },
                                [] { mx_set_split_screen(show_layout::kSplitLine); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Refusals ---------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    void (*setup)();
    void (*operation)();
};

class DisplayRefusalTest : public DisplayTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DisplayRefusalTest, SetsErrorFlagAndChangesNothing) {
    const RefusalCase& c = GetParam();
    c.setup();
    // Cleared first, so that the only change a refusal may make is setting it to 1, as the copy
    // below expects.
    mx_state.error_flag = 0;
    DisplayState expected = mx_state;
    expected.error_flag = 1;
    const uint16_t line_compare = machine.line_compare();
    const uint16_t start = machine.start_address();
    start_trace();

    c.operation();

    // state_differences returns an empty string only when every field matches.
    EXPECT_EQ(state_differences(expected, mx_state), "");
    EXPECT_TRUE(outs().empty());
    EXPECT_EQ(machine.line_compare(), line_compare);
    EXPECT_EQ(machine.start_address(), start);
}

INSTANTIATE_TEST_SUITE_P(
    DisplayRefusals, DisplayRefusalTest,
    ::testing::Values(
        RefusalCase{"SplitTwice", [] { show_layout::set_mode(); mx_set_split_screen(show_layout::kSplitLine); },
                    [] { mx_set_split_screen(100); }},
        RefusalCase{"SplitAfterDoubleBuffer", [] { show_layout::set_mode(); mx_set_double_buffer(100); },
                    [] { mx_set_split_screen(show_layout::kSplitLine); }},
        RefusalCase{"SplitInShowState", show_setup, [] { mx_set_split_screen(show_layout::kSplitLine); }},
        RefusalCase{"SplitWithoutMode", [] {}, [] { mx_set_split_screen(show_layout::kSplitLine); }},
        RefusalCase{"HideInMode5", [] { mx_set_mode(5, 0); mx_set_split_screen(show_layout::kSplitLine); },
                    [] { mx_hide_split_screen(); }},
        RefusalCase{"ShowInMode5", [] { mx_set_mode(5, 0); mx_set_split_screen(show_layout::kSplitLine); },
                    [] { mx_show_split_screen(); }},
        RefusalCase{"AdjustInMode5", [] { mx_set_mode(5, 0); mx_set_split_screen(show_layout::kSplitLine); },
                    [] { mx_adjust_split_screen(150); }},
        RefusalCase{"HideWithoutSplit", [] { show_layout::set_mode(); }, [] { mx_hide_split_screen(); }},
        RefusalCase{"ShowWithoutSplit", [] { show_layout::set_mode(); }, [] { mx_show_split_screen(); }},
        RefusalCase{"AdjustWithoutSplit", [] { show_layout::set_mode(); },
                    [] { mx_adjust_split_screen(150); }},
        RefusalCase{"DoubleBufferTwice", [] { show_layout::set_mode(); mx_set_double_buffer(100); },
                    [] { mx_set_double_buffer(50); }},
        RefusalCase{"DoubleBufferOfZeroRows", [] { show_layout::set_mode(); },
                    [] { mx_set_double_buffer(0); }},
        RefusalCase{"DoubleBufferOfNegativeRows", [] { show_layout::set_mode(); mx_set_split_screen(show_layout::kSplitLine); },
                    [] { mx_set_double_buffer(-5); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every reporting operation that runs clears a flag left by a refusal; the clip
// rectangle does not report and leaves it.
TEST_F(DisplaySplitTest, OperationsThatRunClearTheErrorFlag) {
    struct Case {
        const char* name;
        void (*operation)();
        uint8_t flag_after;
    };
    // All cases run in order on one shared state after a single split, so each depends on those
    // before it. Double buffer appears once because a second call is refused.
    const Case cases[] = {
        {"set_start", [] { mx_set_start(1, 1); }, 0},
        {"page_flip", [] { mx_page_flip(1, 1); }, 0},
        {"hide", [] { mx_hide_split_screen(); }, 0},
        {"show", [] { mx_show_split_screen(); }, 0},
        {"adjust", [] { mx_adjust_split_screen(150); }, 0},
        {"adjust above the split", [] { mx_adjust_split_screen(100); }, 0},
        {"double buffer", [] { mx_set_double_buffer(50); }, 0},
        {"clip rect", [] { mx_set_clip_rect(0, 0, 10, 10); }, 1},
    };
    show_layout::set_mode();
    mx_set_split_screen(show_layout::kSplitLine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mx_state.error_flag = 1;
        c.operation();
        EXPECT_EQ(mx_state.error_flag, c.flag_after);
    }
}

// --- Line compare -----------------------------------------------------------------

struct LineCompareCase {
    const char* name;
    int16_t mode;
    int16_t split_line;
    bool hide;
    // Expected value in scan lines. Hidden, it is the mode's full scan-line height: 400 in mode 0,
    // 564 in mode 4.
    uint16_t line_compare;
    uint8_t crtc18;
    uint8_t crtc07;
    uint8_t crtc09;
};

class DisplayLineCompareTest : public DisplayTest,
                        public ::testing::WithParamInterface<LineCompareCase> {};

// The ten bits go to 18h, 07h bit 4 and 09h bit 6; the other bits of 07h and 09h
// keep their values (07h even while registers 00h-07h are locked).
TEST_P(DisplayLineCompareTest, WritesTheTenBitsAndKeepsTheOtherBits) {
    const LineCompareCase& c = GetParam();
    // Page 0; each case sets its own mode, with no show set-up.
    mx_set_mode(c.mode, 0);
    mx_set_split_screen(c.split_line);
    if (c.hide) {
        mx_hide_split_screen();
    }
    EXPECT_EQ(machine.line_compare(), c.line_compare);
    EXPECT_EQ(machine.crtc_reg(0x18), c.crtc18);
    EXPECT_EQ(machine.crtc_reg(0x07), c.crtc07);
    EXPECT_EQ(machine.crtc_reg(0x09), c.crtc09);
    // Interrupts must be back on after the masked register writes.
    EXPECT_TRUE(machine.interrupts_enabled());
}

// Mode 0 doubles rows, so 136 becomes 272 = 110h. That gives 18h = 10h, bit 8 in 07h bit 4 (1Fh)
// and bit 9 clear in 09h. Mode 5 does not double, so 136 = 88h with both high bits clear. Mode 1
// gives 200 * 2 = 400 = 190h.
INSTANTIATE_TEST_SUITE_P(
    DisplayLineCompares, DisplayLineCompareTest,
    ::testing::Values(LineCompareCase{"Mode0Split136", 0, 136, false, 272, 0x10, 0x1F, 0x01},
                      LineCompareCase{"Mode0Hidden", 0, 136, true, 400, 0x90, 0x1F, 0x01},
                      LineCompareCase{"Mode5Split136", 5, 136, false, 136, 0x88, 0x0F, 0x00},
                      LineCompareCase{"Mode1Split200", 1, 200, false, 400, 0x90, 0x3E, 0x01},
                      LineCompareCase{"Mode4Split100", 4, 100, false, 100, 0x64, 0xE0, 0x21},
                      LineCompareCase{"Mode4HiddenUsesBit9", 4, 100, true, 564, 0x34, 0xE0, 0x61}),
    [](const auto& info) { return std::string(info.param.name); });

// The three registers of the line compare are written together at the start
// of the first retrace after the call, with interrupts masked for exactly
// those writes, so that no interrupt handler can delay one of them into the
// displayed lines.
class DisplayLineCompareWaitTest : public DisplayTest, public ::testing::WithParamInterface<Operation> {};

TEST_P(DisplayLineCompareWaitTest, WritesTheLineCompareAtTheNextRetraceStartWithInterruptsMasked) {
    const Operation& op = GetParam();
    for (const Moment& moment : call_moments) {
        SCOPED_TRACE(moment.name);
        op.setup();
        const RetraceClock clock = beam_to(machine, moment);
        start_trace();
        // Taken after the trace starts and before the call, so the first line compare write must
        // come at the first retrace start after this time.
        const emu::Picoseconds called = machine.now();
        op.run();

        // From the write of 18h to the write of 09h's new value.
        const std::vector<emu::PortWrite>& trace = machine.trace();
        size_t first = 0;
        // Finds the first out to 3D4h whose low byte is index 18h.
        while (first < trace.size() && !(trace[first].port == 0x3D4 && (trace[first].value & 0xFF) == 0x18)) {
            ++first;
        }
        ASSERT_LT(first, trace.size()) << "no line compare written";
        size_t last = first;
        // Looks for an out of exactly 09h, which is an index-only byte. The write of 09h's new
        // value is then the next out to 3D5h.
        while (last < trace.size() && !(trace[last].port == 0x3D4 && trace[last].value == 0x09)) {
            ++last;
        }
        while (last < trace.size() && trace[last].port != 0x3D5) {
            ++last;
        }
        ASSERT_LT(last, trace.size()) << "no write of 09h";

        EXPECT_TRUE(clock.at_next_retrace_start(called, trace[first].time));
        for (size_t i = 0; i < trace.size(); ++i) {
            // Writes from 18h through the data of 09h, inclusive, must have interrupts masked;
            // every other write must have them enabled.
            const bool line_compare = i >= first && i <= last;
            SCOPED_TRACE(::testing::Message() << "write " << i << " to " << std::hex << trace[i].port << "h");
            EXPECT_EQ(trace[i].interrupts_enabled, !line_compare);
            if (line_compare) {
                // Bit 3 of the input status is set during vertical retrace.
                EXPECT_NE(trace[i].input_status & 0x08, 0) << "outside the vertical retrace";
            }
        }
        EXPECT_TRUE(machine.interrupts_enabled());
    }
}

INSTANTIATE_TEST_SUITE_P(
    DisplayOperations, DisplayLineCompareWaitTest,
    ::testing::Values(
        Operation{"SetSplitScreen", [] { show_layout::set_mode(); }, [] { mx_set_split_screen(show_layout::kSplitLine); }},
        Operation{"Hide", [] { show_layout::set_mode(); mx_set_split_screen(show_layout::kSplitLine); }, mx_hide_split_screen},
        Operation{"Show", [] { show_layout::set_mode(); mx_set_split_screen(show_layout::kSplitLine); mx_hide_split_screen(); },
                  mx_show_split_screen},
        Operation{"Adjust", [] { show_layout::set_mode(); mx_set_split_screen(show_layout::kSplitLine); },
                  [] { mx_adjust_split_screen(150); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Setting up the split screen ----------------------------------------------------

struct SplitCase {
    const char* name;
    int16_t line;
    int16_t split_line;
    int16_t split_height;
    // Expected as split_height * 202, the split rows stored at offset 0 below the scrollable page;
    // for example 64 * 202 = 12928.
    uint16_t main_page_offset;
    uint16_t line_compare;
    // Rows of the scrollable area: 324 rows of 202 bytes fit in 65536, minus the split rows; for
    // example 324 - 64 = 260.
    uint16_t logical_height;
    // Expected as logical_height minus the split row; for example 260 - 136 = 124.
    int16_t max_start_y;
};

class DisplaySplitSetupTest : public DisplayTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(DisplaySplitSetupTest, LaysOutTheScrollableAreaPastTheSplitRows) {
    const SplitCase& c = GetParam();
    show_layout::set_mode();
    // Set before the split to show that the split resets the start byte, the address and the
    // panning.
    mx_set_start(13, 7);
    mx_set_split_screen(c.line);
    EXPECT_EQ(mx_state.split_active, 1);
    EXPECT_EQ(mx_state.split_line, c.split_line);
    EXPECT_EQ(mx_state.split_height, c.split_height);
    EXPECT_EQ(mx_state.main_page_offset, c.main_page_offset);
    // With no double buffer, the second page begins where the main page does.
    EXPECT_EQ(mx_state.second_page_offset, c.main_page_offset);
    EXPECT_EQ(mx_state.logical_height, c.logical_height);
    EXPECT_EQ(mx_state.max_start_y, c.max_start_y);
    EXPECT_EQ(mx_state.start_x_byte, 0);
    EXPECT_EQ(machine.line_compare(), c.line_compare);
    EXPECT_EQ(machine.start_address(), c.main_page_offset);
    EXPECT_EQ(machine.attribute_reg(0x13), 0);
    EXPECT_EQ(machine.attribute_reg(0x10), 0x61);  // pan compatibility on, the rest kept
}

// Top: 200 split rows fill 40400 bytes, leaving 124 rows and max_start_y 124 - 0. LastRow: 1 row
// at 202, 323 rows, 323 - 199 = 124.
INSTANTIATE_TEST_SUITE_P(
    DisplayLines, DisplaySplitSetupTest,
    ::testing::Values(SplitCase{"Show", 136, 136, 64, 12928, 272, 260, 124},
                      SplitCase{"Top", 0, 0, 200, 40400, 0, 124, 124},
                      SplitCase{"NegativeMeansTop", -5, 0, 200, 40400, 0, 124, 124},
                      SplitCase{"LastRow", 199, 199, 1, 202, 398, 323, 124},
                      // At or beyond the screen height: clamped, the area hidden.
                      SplitCase{"ScreenHeight", 200, 200, 0, 0, 400, 324, 124},
                      SplitCase{"BeyondScreenIsHidden", 600, 200, 0, 0, 400, 324, 124}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplaySplitTest, SplitRaisesClipBottomOnly) {
    show_layout::set_mode();
    mx_set_clip_rect(0, 0, 10, 10);
    mx_set_split_screen(show_layout::kSplitLine);
    // A clip bottom of 10, below the new logical height of 260, is raised to it.
    EXPECT_EQ(mx_state.clip_bottom, 260);

    show_layout::set_mode();
    mx_set_split_screen(show_layout::kSplitLine);
    // The bottom of 324 that set_mode leaves is not lowered to 260.
    EXPECT_EQ(mx_state.clip_bottom, 324);
}

// --- Hiding, showing and moving the split --------------------------------------------

struct AdjustCase {
    const char* name;
    int16_t line;
    // Whether the call makes any port writes at all.
    bool writes;
    uint16_t line_compare;
    int16_t split_height;
    int16_t max_start_y;
};

class DisplayAdjustTest : public DisplayTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(DisplayAdjustTest, MovesTheSplitAtOrBelowItsSetUpRow) {
    const AdjustCase& c = GetParam();
    show_layout::set_mode();
    mx_set_split_screen(show_layout::kSplitLine);
    mx_state.error_flag = 1;
    start_trace();
    mx_adjust_split_screen(c.line);
    // Rows above the set-up row make no writes but still clear the error flag.
    EXPECT_EQ(outs().empty(), !c.writes);
    EXPECT_EQ(mx_state.error_flag, 0);
    EXPECT_EQ(machine.line_compare(), c.line_compare);
    EXPECT_EQ(mx_state.split_height, c.split_height);
    EXPECT_EQ(mx_state.max_start_y, c.max_start_y);
    EXPECT_EQ(mx_state.split_line, show_layout::kSplitLine);
    EXPECT_EQ(mx_state.main_page_offset, 12928);
    EXPECT_EQ(machine.start_address(), 12928);
}

// Lower: 150 gives line compare 300, split height 200 - 150 = 50 and max_start_y 260 - 150 = 110.
// LastRow: 398, 1 and 260 - 199 = 61.
INSTANTIATE_TEST_SUITE_P(
    DisplayLines, DisplayAdjustTest,
    ::testing::Values(AdjustCase{"SetUpRow", 136, true, 272, 64, 124},
                      AdjustCase{"Lower", 150, true, 300, 50, 110},
                      AdjustCase{"LastRow", 199, true, 398, 1, 61},
                      AdjustCase{"JustAboveDoesNothing", 135, false, 272, 64, 124},
                      AdjustCase{"AboveDoesNothing", 100, false, 272, 64, 124},
                      AdjustCase{"NegativeDoesNothing", -32768, false, 272, 64, 124},
                      AdjustCase{"BeyondScreenHides", 300, true, 400, 0, 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplaySplitTest, HideAndShowChangeOnlyTheLineCompare) {
    show_setup();
    // Snapshot taken so that showing the split again can be checked as restoring every field.
    const DisplayState set_up = mx_state;

    mx_hide_split_screen();
    EXPECT_EQ(machine.line_compare(), 400);
    EXPECT_EQ(mx_state.split_height, 0);
    // Hidden, the page of 130 rows can scroll only as far as 130 - 200.
    EXPECT_EQ(mx_state.max_start_y, 130 - 200);
    // The split stays set up while hidden; only its display is off.
    EXPECT_EQ(mx_state.split_active, 1);
    EXPECT_EQ(machine.start_address(), 12928);

    mx_show_split_screen();
    EXPECT_EQ(machine.line_compare(), 272);
    EXPECT_EQ(mx_state.split_height, 64);
    EXPECT_EQ(mx_state.max_start_y, show_layout::kPageRows - show_layout::kSplitLine);
    // Hide followed by show leaves the state exactly as the set-up made it.
    EXPECT_EQ(state_differences(set_up, mx_state), "");
}

// --- Double buffering and page flips ------------------------------------------------

struct DoubleBufferCase {
    const char* name;
    int16_t split_line;  // -1: no split screen
    int16_t request;
    // Expected return value and logical height: the request, held to half the rows left after the
    // split.
    int16_t page_height;
    uint16_t second_page_offset;
    uint16_t free_offset;
    int16_t max_start_y;
};

class DisplayDoubleBufferTest : public DisplayTest,
                         public ::testing::WithParamInterface<DoubleBufferCase> {};

TEST_P(DisplayDoubleBufferTest, LaysOutTwoPagesWithoutWritingRegisters) {
    const DoubleBufferCase& c = GetParam();
    show_layout::set_mode();
    if (c.split_line >= 0) {
        mx_set_split_screen(c.split_line);
    }
    const uint16_t main = mx_state.main_page_offset;
    start_trace();
    // The call returns the page height it chose.
    EXPECT_EQ(mx_set_double_buffer(c.request), c.page_height);
    EXPECT_TRUE(outs().empty());
    EXPECT_EQ(mx_state.double_buffer_active, 1);
    EXPECT_EQ(mx_state.logical_height, c.page_height);
    EXPECT_EQ(mx_state.visible_page, 0);
    EXPECT_EQ(mx_state.visible_page_offset, main);
    EXPECT_EQ(mx_state.second_page_offset, c.second_page_offset);
    EXPECT_EQ(mx_state.hidden_page_offset, c.second_page_offset);
    EXPECT_EQ(mx_state.free_offset, c.free_offset);
    EXPECT_EQ(mx_state.max_start_y, c.max_start_y);
    EXPECT_EQ(mx_state.error_flag, 0);
}

// 260 rows after the split give 130 per page. The second page is at 12928 + 130 * 202 = 39188, the
// free offset is 39188 + 26260 = 65448, and max_start_y is 130 - 136 = -6.
INSTANTIATE_TEST_SUITE_P(
    DisplayRequests, DisplayDoubleBufferTest,
    ::testing::Values(DoubleBufferCase{"ShowHalfOfTheRows", 136, 220, 130, 39188, 65448, -6},
                      DoubleBufferCase{"SmallerRequest", 136, 100, 100, 33128, 53328, -36},
                      DoubleBufferCase{"ExactlyHalf", 136, 130, 130, 39188, 65448, -6},
                      DoubleBufferCase{"OneRow", 136, 1, 1, 13130, 13332, -135},
                      DoubleBufferCase{"NoSplit", -1, 220, 162, 32724, 65448, -38}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplaySplitTest, DoubleBufferRaisesClipBottomOnly) {
    show_layout::set_mode();
    mx_set_clip_rect(0, 0, 10, 10);
    mx_set_double_buffer(100);
    // A clip bottom of 10 is raised to the page height of 100.
    EXPECT_EQ(mx_state.clip_bottom, 100);
}

TEST_F(DisplaySplitTest, PageFlipsAlternateThePages) {
    show_setup();

    // The first flip shows page 1 and makes page 0 the hidden one; the call returns inside the
    // retrace.
    mx_page_flip(0, 0);
    EXPECT_EQ(machine.start_address(), 39188);
    EXPECT_EQ(mx_state.visible_page, 1);
    EXPECT_EQ(mx_state.visible_page_offset, 39188);
    EXPECT_EQ(mx_state.hidden_page_offset, 12928);
    EXPECT_EQ(mx_state.flip_x, 0);
    EXPECT_EQ(mx_state.flip_y, 0);
    EXPECT_TRUE(machine.in_vertical_retrace());

    mx_set_start(4, 1);  // scrolls the page now visible
    // 39188 plus one row of 202, plus 4 >> 2 = 1.
    EXPECT_EQ(machine.start_address(), 39188 + 202 + 1);

    mx_page_flip(5, 3);
    // 12928 + 606 + 1 = 13535; 5 & 3 = 1 gives panning 2.
    EXPECT_EQ(machine.start_address(), 12928 + 3 * 202 + 1);
    EXPECT_EQ(machine.attribute_reg(0x13), 2);
    EXPECT_EQ(mx_state.visible_page, 0);
    EXPECT_EQ(mx_state.visible_page_offset, 12928);
    EXPECT_EQ(mx_state.hidden_page_offset, 39188);
    EXPECT_EQ(mx_state.flip_x, 5);
    EXPECT_EQ(mx_state.flip_y, 3);
    // 5 >> 2 = 1.
    EXPECT_EQ(mx_state.start_x_byte, 1);
}

TEST_F(DisplaySplitTest, PageFlipWithoutDoubleBufferIsSetStart) {
    show_layout::set_mode();
    mx_set_split_screen(show_layout::kSplitLine);
    mx_set_start(9, 4);
    const DisplayState after_start = mx_state;
    const uint16_t address = machine.start_address();
    const uint8_t panning = machine.attribute_reg(0x13);

    // Moves the start away first, so the flip must write the address and panning again.
    mx_set_start(0, 0);
    mx_page_flip(9, 4);
    // Without double buffering, the flip leaves every field as set_start(9, 4) did, including
    // flip_x and flip_y.
    EXPECT_EQ(state_differences(after_start, mx_state), "");
    EXPECT_EQ(machine.start_address(), address);
    EXPECT_EQ(machine.attribute_reg(0x13), panning);
    // 9 >> 2 = 2 bytes past row 4, with panning (9 & 3) * 2 = 2.
    EXPECT_EQ(address, 12928 + 4 * 202 + 2);
}

// --- Clip rectangle ---------------------------------------------------------------------

TEST_F(DisplaySplitTest, ClipRectOrdersTheCorners) {
    struct Case {
        int16_t x1, y1, x2, y2;
        int16_t left, top, right, bottom;
    };
    const Case cases[] = {
        {10, 20, 5, 8, 5, 8, 10, 20},
        {5, 8, 10, 20, 5, 8, 10, 20},
        {7, 7, 7, 7, 7, 7, 7, 7},
        // The 16-bit difference overflows here; the corners stay ordered.
        {-30000, 30000, 30000, -30000, -30000, -30000, 30000, 30000},
    };
    show_layout::set_mode();
    for (const Case& c : cases) {
        // Each case has a distinct x1, so the trace identifies the failing case.
        SCOPED_TRACE(c.x1);
        // Copied so that any field other than the four clip corners must stay unchanged.
        DisplayState expected = mx_state;
        expected.clip_left = c.left;
        expected.clip_top = c.top;
        expected.clip_right = c.right;
        expected.clip_bottom = c.bottom;
        start_trace();
        mx_set_clip_rect(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(state_differences(expected, mx_state), "");
        EXPECT_TRUE(outs().empty());
    }
}

}  // namespace
}  // namespace display_test
