// Single-pixel access on the emulated PC.
#include "platform/platform.h"
#include "tests/support/display_fixture.h"
#include "tests/support/show_layout.h"

namespace display_test {
namespace {

// Each test starts in the mode set by show_layout, where a row is 202 bytes per plane.
class DisplayPixelTest : public DisplayTest {
protected:
    DisplayPixelTest() { show_layout::set_mode(); }  // line_bytes 202
};

TEST_F(DisplayPixelTest, PutPixelSetsOneMapMaskAndStoresOneByte) {
    // Fills six bytes around the pixel's address with a pattern, so a write to the wrong byte or
    // plane would show in the snapshot.
    fill_pattern(5 * 202 + 78, 6, 3);
    uint8_t before[4][6];
    for (int plane = 0; plane < 4; ++plane) {
        for (int i = 0; i < 6; ++i) {
            before[plane][i] = machine.plane_byte(plane, static_cast<uint16_t>(5 * 202 + 78 + i));
        }
    }
    start_trace();
    // At x = 322 the pixel is in plane 322 & 3 = 2, at byte 5 * 202 + 322 / 4 = 5 * 202 + 80. That
    // is i == 2 in the six-byte window.
    mx_put_pixel(322, 5, 0, 0x1207);  // only the low byte of the colour counts

    // A single 16-bit write to port 3C4h: index 2 with mask 04h, which enables plane 2 only.
    EXPECT_EQ(outs(), std::vector<Out>{out16(0x3C4, 0x0402)});
    for (int plane = 0; plane < 4; ++plane) {
        for (int i = 0; i < 6; ++i) {
            const uint8_t expected = plane == 2 && i == 2 ? 7 : before[plane][i];
            EXPECT_EQ(machine.plane_byte(plane, static_cast<uint16_t>(5 * 202 + 78 + i)), expected)
                << "plane " << plane << " byte " << i;
        }
    }
}

TEST_F(DisplayPixelTest, GetPixelSetsOnlyTheReadMap) {
    machine.set_plane_byte(3, 7 * 202 + 2, 200);
    start_trace();
    // At x = 11 the pixel is in plane 3, at byte 7 * 202 + 11 / 4. The value 200 must come back as
    // 200 and not as a negative byte.
    EXPECT_EQ(mx_get_pixel(11, 7, 0), 200);  // not sign-extended
    // A single 16-bit write to port 3CEh, index 4, selects plane 3 for reading.
    EXPECT_EQ(outs(), std::vector<Out>{out16(0x3CE, 0x0304)});
}

TEST_F(DisplayPixelTest, GetReturnsWhatPutStoredForEveryPlane) {
    for (uint16_t x = 400; x < 408; ++x) {
        const uint16_t colour = static_cast<uint16_t>(200 + x - 400);
        mx_put_pixel(x, 33, 17, colour);
        EXPECT_EQ(mx_get_pixel(x, 33, 17), colour) << "x " << x;
        // The byte lands at page offset + y * 202 + x / 4, in plane x & 3.
        EXPECT_EQ(machine.plane_byte(x & 3, static_cast<uint16_t>(17 + 33 * 202 + x / 4)), colour);
    }
}

TEST_F(DisplayPixelTest, SelectPlaneRoutesWritesAndReads) {
    for (uint16_t x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        start_trace();
        // Arguments 8 to 11 select planes 0 to 3, so only the low two bits count here.
        mx_select_plane(x + 8);
        EXPECT_EQ(outs(), (std::vector<Out>{out16(0x3C4, static_cast<uint16_t>((1 << x) << 8 | 2)),
                                            out16(0x3CE, static_cast<uint16_t>(x << 8 | 4))}));
        pc_vram_write8(100, static_cast<uint8_t>(50 + x));
        EXPECT_EQ(machine.plane_byte(x, 100), 50 + x);
        machine.set_plane_byte(x, 101, static_cast<uint8_t>(90 + x));
        EXPECT_EQ(pc_vram_read8(101), 90 + x);
    }
    // After the loop each plane still holds its own byte at offset 100, so each selection sent
    // writes to one plane only.
    for (int plane = 0; plane < 4; ++plane) {
        EXPECT_EQ(machine.plane_byte(plane, 100), 50 + plane);
    }
}

// Addresses are 16-bit: past FFFFh they wrap to the start of the window, and an
// x beyond the logical row continues on the next row.
TEST_F(DisplayPixelTest, AddressesWrap) {
    mx_allow_wrapping = 1;  // what a checked build stops at otherwise
    struct Case {
        uint16_t x, y, page_offset;
        int plane;
        uint16_t offset;
    };
    // At x = 4 with page offset FFFFh, the address is FFFFh + 1, which wraps to 0. At x = 808, 808
    // / 4 = 202, the first byte of row 1 in plane 0. At x = FFFFh, 65535 / 4 = 3FFFh, in plane 3.
    const Case cases[] = {
        {4, 0, 0xFFFF, 0, 0x0000},
        {9, 325, 0, 1, static_cast<uint16_t>(325 * 202 + 2)},   // 65650 -> 114
        {808, 0, 0, 0, 202},                                     // next row, column 0
        {0xFFFF, 0, 0, 3, 0x3FFF},
        {1, 0xFFFF, 300, 1, static_cast<uint16_t>(300 + 0xFFFF * 202)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        mx_put_pixel(c.x, c.y, c.page_offset, 0xAB);
        EXPECT_EQ(machine.plane_byte(c.plane, c.offset), 0xAB);
        EXPECT_EQ(mx_get_pixel(c.x, c.y, c.page_offset), 0xAB);
        // Clears the byte so that a later case landing on the same address cannot pass on a stale
        // value.
        machine.set_plane_byte(c.plane, c.offset, 0);
    }
}

}  // namespace
}  // namespace display_test
