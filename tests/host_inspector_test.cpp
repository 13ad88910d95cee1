// The inspector's picture of a fixed refresh, compared by hash. After a
// deliberate change to the picture, a failing run saves what it made as
// inspector-got.png in the current folder: look at it, then take its hash.
#include <gtest/gtest.h>

#include <cinttypes>
#include <optional>
#include <string>

#include "emu/machine.h"
#include "host/image.h"
#include "host/inspector.h"

namespace {

constexpr uint64_t kExpectedHash = 0xf5e042cb2354076aULL;

uint64_t fnv1a(const emu::RgbImage& image) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (uint8_t byte : image.rgb) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

struct KeepFirst : emu::FrameSink {
    void on_frame(const emu::Frame& frame) override {
        if (!frame_) frame_ = frame;
    }
    std::optional<emu::Frame> frame_;
};

// Mode 13h with a split screen, a start address, panning and a few colours
// and pixels of its own: every panel shows something besides the BIOS's values.
TEST(HostInspector, PictureOfAFixedRefresh) {
    emu::Machine machine;
    machine.bios_set_mode(0x13);
    machine.out16(0x3D4, 0x1018);   // line compare 110h: bits 0-7 10h
    machine.out16(0x3D4, 0x0C0D);   // start address low 0Ch
    machine.out8(0x3C0, 0x33);      // pel panning 2
    machine.out8(0x3C0, 0x02);
    machine.out16(0x3C4, 0x0502);   // map mask 0101b
    machine.out8(0x3C8, 0x10);
    for (int i = 0; i < 16 * 3; ++i) machine.out8(0x3C9, static_cast<uint8_t>(i + 15));
    for (int x = 0; x < 320; ++x) machine.set_plane_byte(x % 4, static_cast<uint16_t>(100 * 80 + x / 4), static_cast<uint8_t>(0x10 + x % 16));
    KeepFirst sink;
    machine.set_frame_sink(&sink);
    while (!sink.frame_) machine.advance(emu::kPicosecondsPerSecond / 1000);
    machine.set_frame_sink(nullptr);

    const emu::RgbImage picture = host::inspector_picture(*sink.frame_, machine);
    EXPECT_GE(picture.width, 1024);
    EXPECT_EQ(picture.width, host::kInspectorWidth);
    EXPECT_EQ(picture.height, host::kInspectorHeight);
    const uint64_t hash = fnv1a(picture);
    if (hash != kExpectedHash) {
        std::string error;
        host::write_png("inspector-got.png", picture, error);
        ADD_FAILURE() << "hash " << std::hex << hash << ", saved inspector-got.png " << error;
    }
}

}  // namespace
