// The checked build: calls outside what the layer is for stop the program with
// one line naming the call, its arguments and the fault; calls at the edges of
// what it is for, and the results it documents for the rest, go on as in
// every build. The stopping cases run only in a checked build (mx_checked_build).
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "display/check.h"
#include "tests/support/display_fixture.h"

namespace display_test {
namespace {

// Bitmaps and palette blocks for the calls below, 32 x 8 and 8 x 8 pixels.
uint8_t wide_bitmap[2 + 32 * 8] = {8, 8};
uint8_t small_bitmap[2 + 8 * 8] = {2, 8};
PaletteBlock block = {0, 16, {}};

const PlanarBitmap* wide() { return reinterpret_cast<const PlanarBitmap*>(wide_bitmap); }
PlanarBitmap* small() { return reinterpret_cast<PlanarBitmap*>(small_bitmap); }

// Mode 0 with 320-pixel rows (line_bytes 80): columns 0-319, and from page
// offset 0 the whole rows 0-818 of the 64 KB window (65536 / 80 = 819.2).
void mode_0() { mx_set_mode(0, 0); }

struct BadCall {
    const char* name;
    int (*program)();
    const char* line;
};
void PrintTo(const BadCall& call, std::ostream* os) { *os << call.line; }

const BadCall bad_calls[] = {
    {"PixelPastTheRow", [] { mode_0(); mx_put_pixel(400, 10, 0, 15); return 0; },
     "mx_put_pixel(400, 10, 0, 15): x outside the logical screen 0..319"},
    {"PixelOneColumnPastTheRow", [] { mode_0(); mx_put_pixel(320, 0, 0, 1); return 0; },
     "mx_put_pixel(320, 0, 0, 1): x outside the logical screen 0..319"},
    {"PixelLeftOfTheScreen", [] { mode_0(); mx_put_pixel(0xFFFF, 10, 0, 15); return 0; },
     "mx_put_pixel(-1, 10, 0, 15): x outside the logical screen 0..319"},
    {"PixelAboveTheScreen", [] { mode_0(); mx_put_pixel(10, 0xFFFF, 0, 15); return 0; },
     "mx_put_pixel(10, -1, 0, 15): y past the 64 KB window: rows 0..818 at page offset 0"},
    {"PixelOneRowPastTheWindow", [] { mode_0(); mx_put_pixel(0, 819, 0, 1); return 0; },
     "mx_put_pixel(0, 819, 0, 1): y past the 64 KB window: rows 0..818 at page offset 0"},
    {"PixelReadPastTheWindowFromAPage", [] { mode_0(); mx_get_pixel(0, 818, 80); return 0; },
     "mx_get_pixel(0, 818, 80): y past the 64 KB window: rows 0..817 at page offset 80"},
    {"PixelOfAWiderRow", [] { mx_set_mode(0, 812); mx_put_pixel(808, 0, 0, 1); return 0; },
     "mx_put_pixel(808, 0, 0, 1): x outside the logical screen 0..807"},
    {"BitmapSpillingIntoTheNextRow", [] { mode_0(); mx_put_bitmap(300, 0, 0, wide()); return 0; },
     "mx_put_bitmap(300, 0, 0, 32x8 bitmap): columns 300..331 outside the logical screen 0..319"},
    {"MaskedBitmapPastTheWindow", [] { mode_0(); mx_put_masked_bitmap(0, 812, 0, small()); return 0; },
     "mx_put_masked_bitmap(0, 812, 0, 8x8 bitmap): rows 812..819 past the 64 KB window: rows 0..818 at page "
     "offset 0"},
    {"BitmapReadLeftOfTheScreen", [] { mode_0(); mx_get_bitmap(0xFFFC, 0, 2, 12, 0, small()); return 0; },
     "mx_get_bitmap(-4, 0, 2, 12, 0, bitmap): columns -4..3 outside the logical screen 0..319"},
    {"BitmapAtAPageOffsetWithNoWholeRow", [] { mode_0(); mx_put_bitmap(0, 0, 0xFFFF, small()); return 0; },
     "mx_put_bitmap(0, 0, 65535, 8x8 bitmap): no whole row of 80 bytes left in the 64 KB window at page "
     "offset 65535"},
    {"NullBitmap", [] { mode_0(); mx_put_bitmap(0, 0, 0, nullptr); return 0; },
     "mx_put_bitmap(0, 0, 0, null): null bitmap"},
    {"NullMaskedBitmap", [] { mode_0(); mx_put_masked_bitmap(4, 4, 0, nullptr); return 0; },
     "mx_put_masked_bitmap(4, 4, 0, null): null bitmap"},
    {"NullBitmapToReadInto", [] { mode_0(); mx_get_bitmap(0, 0, 2, 12, 0, nullptr); return 0; },
     "mx_get_bitmap(0, 0, 2, 12, 0, null): null bitmap"},
    {"NullConversionSource", [] { mx_linear_to_planar(nullptr, small()); return 0; },
     "mx_linear_to_planar(null, bitmap): null source bitmap"},
    {"NullConversionDestination",
     [] { mx_planar_to_linear(small(), nullptr); return 0; },
     "mx_planar_to_linear(bitmap, null): null destination bitmap"},
    {"NullPaletteToRead", [] { mx_get_palette(nullptr, 16, 0); return 0; },
     "mx_get_palette(null, 16, 0): null palette block"},
    {"NullPaletteToWrite", [] { mx_put_palette(nullptr); return 0; }, "mx_put_palette(null): null palette block"},
    {"NullPaletteToRotate", [] { mx_rotate_palette(nullptr, 1); return 0; },
     "mx_rotate_palette(null, 1): null palette block"},
    {"NullDarkenedSource", [] { mx_darken_palette(nullptr, &block, 255); return 0; },
     "mx_darken_palette(null, block, 255): null source palette block"},
    {"NullDarkenedDestination", [] { mx_darken_palette(&block, nullptr, 255); return 0; },
     "mx_darken_palette(block, null, 255): null destination palette block"},
    {"NullPaletteToDarkenOnTheWay", [] { mx_put_darkened_palette(nullptr, 128); return 0; },
     "mx_put_darkened_palette(null, 128): null palette block"},
    {"NullPaletteToMove", [] { mx_put_palette_at(nullptr, 16); return 0; },
     "mx_put_palette_at(null, 16): null palette block"},
    {"NullColoursToRead", [] { mx_get_raw_palette(nullptr, 256, 0); return 0; },
     "mx_get_raw_palette(null, 256, 0): null colours"},
    {"NullColoursOfNoneToWrite", [] { mx_put_raw_palette(nullptr, 0, 0); return 0; },
     "mx_put_raw_palette(null, 0, 0): null colours"},
    {"NullColoursToRotate", [] { mx_rotate_raw_palette(nullptr, 0, 3); return 0; },
     "mx_rotate_raw_palette(null, 0, 3): null colours"},
    {"DrawBeforeAnyMode", [] { mx_put_pixel(0, 0, 0, 1); return 0; },
     "mx_put_pixel(0, 0, 0, 1): no mode set: call mx_set_mode first"},
    {"FlipBeforeAnyMode", [] { mx_page_flip(0, 0); return 0; },
     "mx_page_flip(0, 0): no mode set: call mx_set_mode first"},
    {"DrawAfterARefusedMode",
     [] { mx_set_mode(12, 320); mx_put_bitmap(0, 0, 0, small()); return 0; },
     "mx_put_bitmap(0, 0, 0, 8x8 bitmap): no mode set: mx_set_mode(12, 320) was refused, modes are 0..11"},
    {"ReadAfterARefusedNegativeMode",
     [] { mode_0(); mx_set_mode(-1, 0); mx_get_pixel(0, 0, 0); return 0; },
     "mx_get_pixel(0, 0, 0): no mode set: mx_set_mode(-1, 0) was refused, modes are 0..11"},
    {"ScrollAfterTextMode", [] { mode_0(); mx_text_mode(); mx_set_start(8, 0); return 0; },
     "mx_set_start(8, 0): no mode set: text mode since mx_text_mode"},
};

// Runs `program` as a program runs on the emulated PC, with the layer as at
// program start; returns how it ended and what it wrote to standard error.
struct Ending {
    ProgramResult result;
    std::string errors;
};
Ending run(int (*program)(), bool capture = true) {
    emu::Machine machine;
    EmuRuntime runtime;
    runtime.capture_output(capture);
    mx_state = DisplayState{};
    scan_shift = 0;
    mx_allow_wrapping = 0;
    forget_mode_notes();
    Ending ending{run_program(machine, runtime, program), runtime.captured_stderr()};
    pc_bind(nullptr, nullptr);
    return ending;
}

class DisplayCheckedCall : public ::testing::TestWithParam<BadCall> {
protected:
    void SetUp() override {
        if (!mx_checked_build) GTEST_SKIP() << "an unchecked build gives the documented results instead";
    }
};

// In process: the program stops at the call with status 3 and exactly one line.
TEST_P(DisplayCheckedCall, StopsTheProgramWithOneLine) {
    const Ending ending = run(GetParam().program);
    EXPECT_TRUE(ending.result.aborted);
    EXPECT_EQ(ending.result.status, 3);
    EXPECT_EQ(ending.errors, std::string(GetParam().line) + "\n");
}

// Escapes every character a POSIX extended expression gives a meaning.
std::string literally(const std::string& text) {
    std::string pattern;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// As its own process: it ends with status 3 and the line on standard error.
TEST_P(DisplayCheckedCall, EndsTheProcessWithTheLineOnStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const Ending ending = run(GetParam().program, false);
            std::fflush(nullptr);
            std::_Exit(ending.result.aborted ? ending.result.status : 0);
        },
        ::testing::ExitedWithCode(3), literally(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(DisplayBadCalls, DisplayCheckedCall, ::testing::ValuesIn(bad_calls),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Calls at the edges: no stop in any build --------------------------------------

class DisplayCheckedEdge : public DisplayTest {};

// The first and last column and the last whole row of the window, for pixels
// and for bitmaps that end exactly there, from page offset 0 and near the end.
TEST_F(DisplayCheckedEdge, CallsInsideTheLogicalScreenGoOn) {
    mode_0();
    mx_put_pixel(0, 0, 0, 1);
    mx_put_pixel(319, 818, 0, 2);
    EXPECT_EQ(mx_get_pixel(319, 818, 0), 2);
    mx_put_pixel(319, 0, 65536 - 80, 3);  // the one whole row left at the end
    EXPECT_EQ(mx_get_pixel(319, 0, 65536 - 80), 3);
    mx_put_bitmap(288, 811, 0, wide());   // columns 288-319, rows 811-818
    mx_put_masked_bitmap(312, 811, 0, small());
    mx_get_bitmap(312, 811, 2, 8, 0, small());
    mx_set_start(0xFFFF, 0xFFFF);         // the start is not limited
    mx_page_flip(0, 0);
    // An empty bitmap draws nothing wherever it is.
    uint8_t empty[2] = {0, 8};
    mx_put_bitmap(0xFFFF, 0xFFFF, 0xFFFF, reinterpret_cast<PlanarBitmap*>(empty));
    mx_get_bitmap(0xFFFF, 0xFFFF, 0, 8, 0, reinterpret_cast<PlanarBitmap*>(empty));
    SUCCEED();
}

// A refused mode is a documented result, as are the refusals of the split
// screen and the conversions: they report, they do not stop.
TEST_F(DisplayCheckedEdge, DocumentedResultsAreReportedNotStopped) {
    EXPECT_EQ(mx_set_mode(12, 320), -1);
    EXPECT_EQ(mx_set_mode(-1, 320), -1);
    mx_set_split_screen(100);
    EXPECT_EQ(mx_state.error_flag, 1);
    uint8_t odd[2 + 6] = {6, 1};
    EXPECT_EQ(mx_linear_to_planar(reinterpret_cast<LinearBitmap*>(odd), small()), 1);
    mode_0();
    mx_hide_split_screen();
    EXPECT_EQ(mx_state.error_flag, 1);
    mx_put_palette(&block);
    mx_text_mode();
    mx_put_palette(&block);  // the palette calls work in any mode
}

// A program that draws across the edges on purpose says so: the checked
// build then wraps as every build does.
TEST_F(DisplayCheckedEdge, AllowedWrappingWrapsInEveryBuild) {
    mode_0();
    mx_allow_wrapping = 1;
    mx_put_pixel(320, 0, 0, 7);  // column 0 of the next row
    EXPECT_EQ(machine.plane_byte(0, 80), 7);
    mx_put_pixel(4, 0, 0xFFFF, 9);  // past FFFFh to offset 0
    EXPECT_EQ(machine.plane_byte(0, 0), 9);
}

// The ends of a program that checks its mode set run as documented.
TEST(DisplayCheckedProgram, AProgramThatTestsTheResultGoesOn) {
    const Ending ending = run([] {
        if (mx_set_mode(12, 320) == -1) mx_set_mode(0, 0);
        mx_put_pixel(319, 199, 0, 15);
        mx_text_mode();
        return 0;
    });
    EXPECT_FALSE(ending.result.aborted);
    EXPECT_EQ(ending.errors, "");
}

}  // namespace
}  // namespace display_test
