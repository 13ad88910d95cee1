// Each mode's size and refresh rate as display/mx.h lists them, against the
// emulated adapter's timing; and what the waits for a retrace cost a loop.
#include "platform/platform.h"
#include "tests/support/display_fixture.h"

namespace display_test {
namespace {

struct ModeTiming {
    int16_t mode;
    uint16_t width, height;
    int retrace_line;  // the scan line where vertical retrace starts
    double hz;
};

// The table of display/mx.h.
const ModeTiming documented_timings[] = {
    {0, 320, 200, 412, 70.09},  {1, 320, 240, 490, 59.71},  {2, 360, 200, 412, 70.40},
    {3, 360, 240, 490, 59.98},  {4, 376, 564, 567, 50.30},  {5, 320, 400, 412, 70.09},
    {6, 320, 480, 490, 59.71},  {7, 360, 400, 412, 70.40},  {8, 360, 480, 490, 59.98},
    {9, 360, 360, 392, 70.40},  {10, 376, 308, 311, 86.47}, {11, 376, 564, 567, 50.30},
};

class DisplayModeTiming : public DisplayTest, public ::testing::WithParamInterface<ModeTiming> {};

// The size is the record's; the refresh rate, as the adapter derives it from
// the registers and as a program measures it between two retrace starts,
// rounds to the documented one.
TEST_P(DisplayModeTiming, SizeAndRefreshRateAreTheDocumentedOnes) {
    const ModeTiming& t = GetParam();
    EXPECT_EQ(mode_table[t.mode].width, t.width);
    EXPECT_EQ(mode_table[t.mode].height, t.height);
    mx_set_mode(t.mode, 0);
    EXPECT_NEAR(machine.refresh_hz(), t.hz, 0.005);

    pc_wait_vertical_retrace();
    const emu::Picoseconds first = machine.now();
    pc_wait_vertical_retrace();
    const double measured = static_cast<double>(emu::kPicosecondsPerSecond) / static_cast<double>(machine.now() - first);
    EXPECT_NEAR(measured, t.hz, 0.01);
    // The wait returned on the first scan line of the retrace.
    EXPECT_TRUE(machine.in_vertical_retrace());
    EXPECT_EQ(machine.scan_line(), t.retrace_line);
}

INSTANTIATE_TEST_SUITE_P(DisplayAllModes, DisplayModeTiming, ::testing::ValuesIn(documented_timings),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

// --- What the waits cost a loop -------------------------------------------------------

class DisplayLoopPacing : public DisplayTest {
protected:
    DisplayLoopPacing() {
        mx_set_mode(0, 0);
        mx_set_double_buffer(200);
        palette.first = 16;
        palette.count = 16;
    }

    // Frames that `passes` passes of `pass` take, from a retrace start on.
    double frames_of(int passes, void (*pass)(const PaletteBlock&)) {
        pc_wait_vertical_retrace();
        const emu::Picoseconds start = machine.now();
        for (int i = 0; i < passes; ++i) pass(palette);
        return static_cast<double>(machine.now() - start) * machine.refresh_hz() /
               static_cast<double>(emu::kPicosecondsPerSecond);
    }

    PaletteBlock palette{};
};

// A page flip paces a loop to the refresh rate; a palette write after it
// waits for the next retrace and halves the rate.
TEST_F(DisplayLoopPacing, AFlipAndAPaletteWriteTakeTwoFrames) {
    EXPECT_NEAR(frames_of(10, [](const PaletteBlock&) { mx_page_flip(0, 0); }), 10, 0.1);
    EXPECT_NEAR(frames_of(10, [](const PaletteBlock& p) {
                    mx_page_flip(0, 0);
                    mx_put_palette(&p);
                }),
                20, 0.1);
}

// The colours written with mx_set_colour right after the flip keep the rate,
// and 16 of them are written before the display starts again.
TEST_F(DisplayLoopPacing, ColoursSetAfterTheFlipKeepTheRate) {
    EXPECT_NEAR(frames_of(10,
                          [](const PaletteBlock& p) {
                              mx_page_flip(0, 0);
                              for (uint8_t i = 0; i < p.count; ++i) mx_set_colour(p.first + i, i, i, i);
                          }),
                10, 0.1);
    mx_page_flip(0, 0);
    for (uint8_t i = 0; i < 16; ++i) mx_set_colour(16 + i, i, i, i);
    EXPECT_GE(machine.scan_line(), 400);  // still in the vertical blanking
}

}  // namespace
}  // namespace display_test
