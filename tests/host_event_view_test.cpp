// The event view's geometry and pointing: which write a point of the view
// shows.
#include <gtest/gtest.h>

#include <vector>

#include "host/event_view.h"

namespace {

// Mode 13h's raster (800 dots, 449 lines) squeezed into 400 x 449 pixels:
// two dots a pixel, a line a pixel.
const emu::Raster kRaster{640, 400, 800, 449};
const host::EventViewBox kBox{100, 50, 400, 449, kRaster};

emu::Event at(int line, int dot) {
    emu::Event e;
    e.line = line;
    e.dot = dot;
    return e;
}

TEST(HostEventView, PlacesOnTheRasterMapToPixels) {
    struct Case {
        int line, dot, x, y;
    };
    const Case cases[] = {
        {0, 0, 100, 50},      // the first displayed dot: the box's corner
        {0, 639, 419, 50},    // the last displayed dot
        {0, 640, 420, 50},    // the first of the horizontal blanking
        {399, 0, 100, 449},   // the last displayed line
        {400, 0, 100, 450},   // the first of the vertical blanking
        {448, 799, 499, 498}, // the raster's last dot: the box's far corner
        {460, 900, 499, 498}, // past the raster (the timing changed): kept inside
        {-1, -5, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << "," << c.dot);
        EXPECT_EQ(kBox.x_of(c.dot), c.x);
        EXPECT_EQ(kBox.y_of(c.line), c.y);
    }
}

TEST(HostEventView, PointingFindsTheNearestWriteWithinReach) {
    const std::vector<emu::Event> events = {at(0, 0), at(100, 200), at(100, 200), at(100, 208), at(448, 799)};
    struct Case {
        int x, y, index;
    };
    const Case cases[] = {
        {100, 50, 0},   // on the first
        {96, 46, 0},    // four pixels off on both axes: still it
        {95, 50, -1},   // five off: nothing
        {200, 150, 2},  // two at one place: the later, drawn over the other
        {201, 150, 2},  // nearer to those two than to the write eight dots on
        {203, 150, 3},  // nearer to the write eight dots on
        {202, 150, 3},  // as near to both: the later, drawn over the other
        {499, 498, 4},  // the last dot of the last line
        {503, 502, 4},
        {300, 300, -1}, // empty raster
        {0, 0, -1},     // outside the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(host::event_at(kBox, events, c.x, c.y), c.index);
    }
    EXPECT_EQ(host::event_at(kBox, {}, 100, 50), -1);
}

}  // namespace
