// Planar bitmaps: conversions, opaque and transparent draws, and reads.
#include <cstring>
#include <vector>

#include "platform/emu/instructions.h"
#include "tests/support/display_fixture.h"
#include "tests/support/show_layout.h"

namespace display_test {
namespace {

// A bitmap in a byte buffer of its own size, so that ASan sees any overrun.
struct Buffer {
    std::vector<uint8_t> bytes;
    explicit Buffer(size_t pixels, uint8_t fill = 0xCC) : bytes(2 + pixels, fill) {}
    LinearBitmap* linear() { return reinterpret_cast<LinearBitmap*>(bytes.data()); }
    PlanarBitmap* planar() { return reinterpret_cast<PlanarBitmap*>(bytes.data()); }
};

Buffer linear_bitmap(uint8_t width, uint8_t height, uint8_t seed) {
    Buffer b(static_cast<size_t>(width) * height);
    b.bytes[0] = width;
    b.bytes[1] = height;
    for (size_t i = 2; i < b.bytes.size(); ++i) {
        b.bytes[i] = static_cast<uint8_t>(seed + 7 * i);
    }
    return b;
}

Buffer planar_bitmap(uint8_t plane_row_bytes, uint8_t height, uint8_t seed) {
    Buffer b(4u * plane_row_bytes * height);
    b.bytes[0] = plane_row_bytes;
    b.bytes[1] = height;
    for (size_t i = 2; i < b.bytes.size(); ++i) {
        b.bytes[i] = static_cast<uint8_t>(seed + 7 * i + i / 251) | 1;  // never 0, no period of 256
    }
    return b;
}

// --- Conversions ------------------------------------------------------------------

TEST(DisplayBitmapConversion, SortsColumnsIntoPlanes) {
    // 8x2: row 0 a0..a7 = 10..17, row 1 b0..b7 = 20..27.
    Buffer linear(16);
    linear.bytes = {8, 2, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 22, 23, 24, 25, 26, 27};
    Buffer planar(16);
    ASSERT_EQ(mx_linear_to_planar(linear.linear(), planar.planar()), 0);
    const std::vector<uint8_t> expected = {2,  2,  10, 14, 20, 24, 11, 15, 21, 25,
                                           12, 16, 22, 26, 13, 17, 23, 27};
    EXPECT_EQ(planar.bytes, expected);
}

TEST(DisplayBitmapConversion, LetterRoundTripsThrough98Bytes) {
    Buffer letter = linear_bitmap(8, 12, 5);
    ASSERT_EQ(letter.bytes.size(), 98u);
    Buffer planar(96), back(96);
    ASSERT_EQ(mx_linear_to_planar(letter.linear(), planar.planar()), 0);
    EXPECT_EQ(planar.bytes[0], 2);
    EXPECT_EQ(planar.bytes[1], 12);
    ASSERT_EQ(mx_planar_to_linear(planar.planar(), back.linear()), 0);
    EXPECT_EQ(back.bytes, letter.bytes);
}

struct ConversionCase {
    const char* name;
    bool to_planar;
    uint8_t size;    // width, or plane_row_bytes
    uint8_t height;
    uint16_t result;
};

class DisplayConversionLimitTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(DisplayConversionLimitTest, RefusesWithoutWritingOrConverts) {
    const ConversionCase& c = GetParam();
    const size_t pixels = static_cast<size_t>(c.to_planar ? c.size : 4 * c.size) * c.height;
    Buffer source = c.to_planar ? linear_bitmap(c.size, c.height, 9)
                                : planar_bitmap(c.size, c.height, 9);
    Buffer destination(pixels, 0xEE);
    const std::vector<uint8_t> untouched = destination.bytes;
    const uint16_t result = c.to_planar
                                ? mx_linear_to_planar(source.linear(), destination.planar())
                                : mx_planar_to_linear(source.planar(), destination.linear());
    EXPECT_EQ(result, c.result);
    if (result == 1) {
        EXPECT_EQ(destination.bytes, untouched);
        return;
    }
    Buffer back(pixels);
    EXPECT_EQ(c.to_planar ? mx_planar_to_linear(destination.planar(), back.linear())
                          : mx_linear_to_planar(destination.linear(), back.planar()),
              0);
    EXPECT_EQ(back.bytes, source.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    DisplayLimits, DisplayConversionLimitTest,
    ::testing::Values(ConversionCase{"LinearWidth6", true, 6, 3, 1},
                      ConversionCase{"LinearWidth252", true, 252, 3, 0},
                      ConversionCase{"LinearWidth4", true, 4, 1, 0},
                      ConversionCase{"LinearWidth3", true, 3, 1, 1},
                      // The largest: each plane holds more than 255 bytes.
                      ConversionCase{"Linear252x255", true, 252, 255, 0},
                      ConversionCase{"Planar63x255", false, 63, 255, 0},
                      ConversionCase{"LinearWidth0", true, 0, 3, 1},
                      ConversionCase{"LinearHeight0", true, 8, 0, 1},
                      ConversionCase{"PlanarRowBytes63", false, 63, 2, 0},
                      ConversionCase{"PlanarRowBytes64", false, 64, 2, 1},
                      ConversionCase{"PlanarRowBytes0", false, 0, 2, 1},
                      ConversionCase{"PlanarHeight0", false, 2, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Draws and reads on the emulated PC --------------------------------------------

class DisplayBitmapTest : public DisplayTest {
protected:
    DisplayBitmapTest() { show_layout::set_mode(); }  // line_bytes 202

    // Where pixel (x, y) of the area at page_offset lies.
    static int plane_of(uint32_t x) { return static_cast<int>(x & 3); }
    static uint16_t offset_of(uint32_t x, uint32_t y, uint16_t page_offset) {
        return static_cast<uint16_t>(page_offset + y * 202 + x / 4);
    }

    // Compares the whole window with `before`, except the bitmap's pixels drawn
    // at (x, y), which must hold the bitmap's colours (or stay, for 0 when
    // transparent).
    void expect_drawn(const std::vector<uint8_t>& before, uint16_t x, uint16_t y,
                      uint16_t page_offset, const Buffer& bitmap, bool transparent) {
        std::vector<uint8_t> expected = before;
        const uint8_t row_bytes = bitmap.bytes[0], height = bitmap.bytes[1];
        for (int k = 0; k < 4; ++k) {
            for (int r = 0; r < height; ++r) {
                for (int c = 0; c < row_bytes; ++c) {
                    const uint8_t colour = bitmap.bytes[2 + (k * height + r) * row_bytes + c];
                    const uint32_t px = x + 4u * c + k;
                    const size_t at = plane_of(px) * 65536u + offset_of(px, y + r, page_offset);
                    if (!transparent || colour != 0) {
                        expected[at] = colour;
                    }
                }
            }
        }
        const std::vector<uint8_t> now = snapshot();
        size_t differences = 0;
        for (size_t i = 0; i < now.size() && differences < 10; ++i) {
            if (now[i] != expected[i]) {
                ADD_FAILURE() << "plane " << i / 65536 << " offset " << i % 65536 << ": "
                              << int(now[i]) << ", expected " << int(expected[i]);
                ++differences;
            }
        }
    }

    std::vector<uint8_t> snapshot() const {
        std::vector<uint8_t> all(4 * 65536);
        for (int plane = 0; plane < 4; ++plane) {
            for (uint32_t i = 0; i < 65536; ++i) {
                all[plane * 65536u + i] = machine.plane_byte(plane, static_cast<uint16_t>(i));
            }
        }
        return all;
    }
};

struct DrawCase {
    const char* name;
    uint16_t x, y, page_offset;
    uint8_t plane_row_bytes, height;
};

class DisplayDrawTest : public DisplayBitmapTest, public ::testing::WithParamInterface<DrawCase> {
protected:
    // Some places run past a logical row or past FFFFh: the addressing rule
    // itself, which a checked build draws only when told to.
    DisplayDrawTest() { mx_allow_wrapping = 1; }
};

TEST_P(DisplayDrawTest, OpaqueDrawPutsEveryPixelAndNothingElse) {
    const DrawCase& c = GetParam();
    fill_pattern(0, 65536, 1);
    const std::vector<uint8_t> before = snapshot();
    const Buffer bitmap = planar_bitmap(c.plane_row_bytes, c.height, 40);
    mx_put_bitmap(c.x, c.y, c.page_offset, reinterpret_cast<const PlanarBitmap*>(bitmap.bytes.data()));
    expect_drawn(before, c.x, c.y, c.page_offset, bitmap, false);
}

TEST_P(DisplayDrawTest, TransparentDrawKeepsTheBytesUnderZeros) {
    const DrawCase& c = GetParam();
    fill_pattern(0, 65536, 2);
    const std::vector<uint8_t> before = snapshot();
    Buffer bitmap = planar_bitmap(c.plane_row_bytes, c.height, 50);
    for (size_t i = 2; i < bitmap.bytes.size(); i += 3) {
        bitmap.bytes[i] = 0;
    }
    mx_put_masked_bitmap(c.x, c.y, c.page_offset, bitmap.planar());
    expect_drawn(before, c.x, c.y, c.page_offset, bitmap, true);
}

// A rectangle read and drawn back at the same place leaves the screen as it was;
// drawn elsewhere it shows the same picture.
TEST_P(DisplayDrawTest, GetThenPutRestoresTheScreen) {
    const DrawCase& c = GetParam();
    fill_pattern(0, 65536, 3);
    const std::vector<uint8_t> before = snapshot();
    Buffer saved(4u * c.plane_row_bytes * c.height, 0xEE);
    mx_get_bitmap(c.x, c.y, 0x0100 | c.plane_row_bytes, 0x0200 | c.height, c.page_offset,
                  saved.planar());
    EXPECT_EQ(saved.bytes[0], c.plane_row_bytes);
    EXPECT_EQ(saved.bytes[1], c.height);
    EXPECT_EQ(snapshot(), before);

    for (int r = 0; r < c.height; ++r) {
        for (uint32_t col = 0; col < 4u * c.plane_row_bytes; ++col) {
            machine.set_plane_byte(plane_of(c.x + col), offset_of(c.x + col, c.y + r, c.page_offset), 0);
        }
    }
    mx_put_bitmap(c.x, c.y, c.page_offset, saved.planar());
    EXPECT_EQ(snapshot(), before);

    // The picture elsewhere: each pixel of the copy equals the original pixel.
    // Elsewhere: at x 401, its last row on the last whole row of the window.
    const uint16_t to_y = static_cast<uint16_t>(324 - c.height);
    mx_put_bitmap(401, to_y, 0, saved.planar());
    for (int r = 0; r < c.height; ++r) {
        for (uint32_t col = 0; col < 4u * c.plane_row_bytes; ++col) {
            const uint32_t from = c.x + col;
            ASSERT_EQ(mx_get_pixel(static_cast<uint16_t>(401 + col), static_cast<uint16_t>(to_y + r), 0),
                      before[plane_of(from) * 65536u + offset_of(from, c.y + r, c.page_offset)])
                << "row " << r << " column " << col;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    DisplayPlaces, DisplayDrawTest,
    ::testing::Values(DrawCase{"X0", 320, 10, 0, 2, 12},
                      DrawCase{"X1", 321, 10, 1, 2, 12},
                      DrawCase{"X2", 322, 10, 0, 3, 5},
                      DrawCase{"X3", 323, 10, 1, 3, 5},
                      DrawCase{"OddRowBytesX3", 7, 200, 0, 1, 4},
                      DrawCase{"PastTheLogicalRow", 800, 3, 0, 4, 4},
                      DrawCase{"PastFFFFh", 805, 322, 0, 5, 6},
                      DrawCase{"PageOffsetNearTheEnd", 2, 0, 0xFFFF, 2, 3},
                      DrawCase{"Wide", 1, 0, 0, 63, 2},
                      // The smallest: one byte a plane and one row, across a byte boundary.
                      DrawCase{"OneBytePerPlane", 3, 7, 0, 1, 1},
                      // The largest: planes of 16065 bytes, down to the last whole row.
                      DrawCase{"Largest", 2, 69, 0, 63, 255}),
    [](const auto& info) { return std::string(info.param.name); });

// The index port is written once, then the mask or plane once per stored plane,
// whatever the size; the masks follow x mod 4.
TEST_F(DisplayBitmapTest, SetsTheMapMaskFourTimesPerBitmap) {
    struct Case {
        uint16_t x;
        uint8_t plane_row_bytes, height;
        uint8_t masks[4];
    };
    const Case cases[] = {
        {0, 1, 1, {0x11, 0x22, 0x44, 0x88}},
        {4, 2, 12, {0x11, 0x22, 0x44, 0x88}},
        {5, 63, 255, {0x22, 0x44, 0x88, 0x11}},
        {322, 3, 5, {0x44, 0x88, 0x11, 0x22}},
        {7, 2, 12, {0x88, 0x11, 0x22, 0x44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Buffer bitmap = planar_bitmap(c.plane_row_bytes, c.height, 1);
        const auto* planar = reinterpret_cast<const PlanarBitmap*>(bitmap.bytes.data());
        std::vector<Out> expected = {out8(0x3C4, 0x02)};
        for (const uint8_t mask : c.masks) {
            expected.push_back(out8(0x3C5, mask));
        }
        start_trace();
        mx_put_bitmap(c.x, 0, 0, planar);
        EXPECT_EQ(outs(), expected);
        start_trace();
        mx_put_masked_bitmap(c.x, 0, 0, planar);
        EXPECT_EQ(outs(), expected);

        std::vector<Out> reads = {out8(0x3CE, 0x04)};
        for (int k = 0; k < 4; ++k) {
            reads.push_back(out8(0x3CF, static_cast<uint16_t>((c.x + k) & 3)));
        }
        Buffer saved(4u * c.plane_row_bytes * c.height);
        start_trace();
        mx_get_bitmap(c.x, 0, c.plane_row_bytes, c.height, 0, saved.planar());
        EXPECT_EQ(outs(), reads);
    }
}

// Each plane row of 3 bytes moves as one word and one byte: the machine charges
// one instruction per word or byte a string instruction moves, so the cost
// tells the moves apart. Around them: five OUTs with their set-up, the code of
// each row's block move, and for the draw its own code and each plane's.
TEST_F(DisplayBitmapTest, OddRowsMoveAsWordsThenOneByte) {
    namespace n = instructions;
    const emu::Profile& profile = machine.profile();
    ASSERT_GT(profile.instruction, 0);
    const emu::Picoseconds ports = 5 * (emu::kOutDelay + profile.instructions(n::kPortAccess));  // index once, data per plane
    const emu::Picoseconds word_and_byte_per_plane = 4 * profile.instructions(2 + n::kBlockRow);

    Buffer bitmap = planar_bitmap(3, 1, 7);
    emu::Picoseconds start = machine.now();
    mx_put_bitmap(41, 9, 0, bitmap.planar());
    EXPECT_EQ(machine.now() - start, ports + word_and_byte_per_plane +
                                         profile.instructions(n::kPlaneMoveCall + 4 * n::kRowsRectangle));

    Buffer read(12);
    start = machine.now();
    mx_get_bitmap(41, 9, 3, 1, 0, read.planar());
    EXPECT_EQ(machine.now() - start, ports + 4 * profile.instructions(2 + n::kBlockMove));
    EXPECT_EQ(read.bytes, bitmap.bytes);

    // The transparent draw goes byte by byte and skips the zeros.
    bitmap.bytes[2] = 0;
    start = machine.now();
    mx_put_masked_bitmap(41, 9, 0, bitmap.planar());
    EXPECT_EQ(machine.now() - start, ports + 11 * profile.instructions(n::kVideoAccess));
}

// Rows of 2 bytes, up to 32 of them, go through the DOS build's unrolled run:
// one word and one ADD a row, a few instructions a plane. Taller bitmaps, and
// the planes from the first that would wrap past FFFFh on, go row by row.
TEST_F(DisplayBitmapTest, TwoByteRowsTakeTheUnrolledRunWhileTheyFit) {
    mx_allow_wrapping = 1;  // one draw runs past FFFFh on purpose
    namespace n = instructions;
    const emu::Profile& profile = machine.profile();
    const emu::Picoseconds ports = 5 * (emu::kOutDelay + profile.instructions(n::kPortAccess));
    const auto unrolled = [&](int rows) { return profile.instructions(n::kPlaneMove + rows * (1 + n::kUnrolledRow)); };
    const auto by_rows = [&](int rows) { return profile.instructions(n::kRowsRectangle + rows * (1 + n::kBlockRow)); };
    const auto draw_time = [&](uint16_t x, uint16_t y, Buffer bitmap) {
        const emu::Picoseconds start = machine.now();
        mx_put_bitmap(x, y, 0, bitmap.planar());
        return machine.now() - start - ports - profile.instructions(n::kPlaneMoveCall);
    };
    EXPECT_EQ(draw_time(40, 9, planar_bitmap(2, 1, 3)), 4 * unrolled(1));
    EXPECT_EQ(draw_time(40, 9, planar_bitmap(2, 32, 3)), 4 * unrolled(32));
    EXPECT_EQ(draw_time(40, 9, planar_bitmap(2, 33, 3)), 4 * by_rows(33));

    // At x mod 4 = 2 from FFFEh: the first two planes end at the window's end,
    // the last two start a byte further right, their word split at FFFFh.
    const uint16_t line_bytes = mx_state.line_bytes;
    ASSERT_GT(line_bytes, 0);
    const uint16_t y = static_cast<uint16_t>(0xFFFF / line_bytes);
    const uint16_t x = static_cast<uint16_t>(4 * (0xFFFE - y * line_bytes) + 2);
    Buffer bitmap = planar_bitmap(2, 1, 5);
    EXPECT_EQ(draw_time(x, y, bitmap), 2 * unrolled(1) + 2 * by_rows(1));
    EXPECT_EQ(machine.plane_byte(2, 0xFFFE), bitmap.bytes[2]);
    EXPECT_EQ(machine.plane_byte(3, 0xFFFF), bitmap.bytes[2 + 2 + 1]);
    EXPECT_EQ(machine.plane_byte(1, 0x0000), bitmap.bytes[2 + 6 + 1]);
    EXPECT_EQ(machine.plane_byte(0, 0xFFFF), bitmap.bytes[2 + 4]);
    EXPECT_EQ(machine.plane_byte(0, 0x0000), bitmap.bytes[2 + 4 + 1]);
}

TEST_F(DisplayBitmapTest, AllZeroBitmapIsInvisibleTransparentAndZerosOpaque) {
    fill_pattern(0, 4000, 9);
    const std::vector<uint8_t> before = snapshot();
    Buffer zeros(4 * 3 * 4, 0);
    zeros.bytes[0] = 3;
    zeros.bytes[1] = 4;
    mx_put_masked_bitmap(9, 2, 0, zeros.planar());
    EXPECT_EQ(snapshot(), before);

    mx_put_bitmap(9, 2, 0, zeros.planar());
    expect_drawn(before, 9, 2, 0, zeros, false);
}

TEST_F(DisplayBitmapTest, EmptyBitmapsTouchNothing) {
    fill_pattern(0, 1000, 4);
    const std::vector<uint8_t> before = snapshot();
    for (const auto& size : {std::pair<uint8_t, uint8_t>{0, 5}, {5, 0}, {0, 0}}) {
        Buffer empty(0);
        empty.bytes = {size.first, size.second};
        start_trace();
        mx_put_bitmap(3, 1, 0, empty.planar());
        mx_put_masked_bitmap(3, 1, 0, empty.planar());
        EXPECT_TRUE(outs().empty());
        Buffer read(0, 0xEE);
        mx_get_bitmap(3, 1, size.first, size.second, 0, read.planar());
        EXPECT_EQ(read.bytes, empty.bytes);  // the header only
        EXPECT_TRUE(outs().empty());
    }
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace display_test
