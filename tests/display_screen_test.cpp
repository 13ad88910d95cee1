// What the emulated display shows after the show's set-up: the scrollable area
// above the split, panned to the pixel, and the split area below it, unpanned.
#include "tests/support/display_fixture.h"
#include "tests/support/show_layout.h"

namespace display_test {
namespace {

struct LastFrame : emu::FrameSink {
    void on_frame(const emu::Frame& frame) override { last = frame; }
    emu::Frame last;
};

uint8_t scroll_colour(int x, int y) { return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250); }
uint8_t split_colour(int x, int y) { return static_cast<uint8_t>(1 + (x * 3 + y * 5 + 100) % 250); }

using DisplayScreenTest = DisplayTest;

TEST_F(DisplayScreenTest, ShowLayoutScrollsAboveAndHoldsTheSplitBelow) {
    show_layout::set_layout();
    for (uint16_t y = 0; y < show_layout::kSplitLine; ++y) {
        for (uint16_t x = 0; x < 340; ++x) {
            mx_put_pixel(x, y, mx_state.main_page_offset, scroll_colour(x, y));
        }
    }
    for (uint16_t y = 0; y < 64; ++y) {
        for (uint16_t x = 0; x < 320; ++x) {
            mx_put_pixel(x, y, mx_state.split_page_offset, split_colour(x, y));
        }
    }

    for (const uint16_t scroll_x : {uint16_t{5}, uint16_t{8}, uint16_t{19}}) {
        SCOPED_TRACE(scroll_x);
        LastFrame sink;
        machine.set_frame_sink(&sink);
        // The first call's frame still began with the old start; the second
        // returns when a frame drawn wholly with the new one ends.
        mx_set_start(scroll_x, 0);
        mx_set_start(scroll_x, 0);
        machine.set_frame_sink(nullptr);
        const emu::Frame& frame = sink.last;
        ASSERT_EQ(frame.width, 320);
        ASSERT_EQ(frame.lines, 400);

        // Rows take two scan lines. Line compare 272 shows top rows on scan
        // lines 0-272 and split row r on scan lines 273 + 2r and 274 + 2r.
        int wrong = 0;
        for (int x = 0; x < 320 && wrong < 5; ++x) {
            for (int row = 0; row < show_layout::kSplitLine && wrong < 5; ++row) {
                const uint8_t shown = frame.pixels[(2 * row + 1) * 320 + x];
                if (shown != scroll_colour(x + scroll_x, row)) {
                    ADD_FAILURE() << "top row " << row << " x " << x << ": " << int(shown);
                    ++wrong;
                }
            }
            for (int row = 0; row < 63 && wrong < 5; ++row) {
                const uint8_t shown = frame.pixels[(273 + 2 * row) * 320 + x];
                if (shown != split_colour(x, row)) {
                    ADD_FAILURE() << "split row " << row << " x " << x << ": " << int(shown);
                    ++wrong;
                }
            }
        }
    }
}

}  // namespace
}  // namespace display_test
