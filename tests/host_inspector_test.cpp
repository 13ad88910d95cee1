// The inspector's picture of a fixed refresh, compared by hash. After a
// deliberate change to the picture, a failing run saves what it made as
// inspector-got.png in the current folder: look at it, then take its hash.
#include <gtest/gtest.h>

#include <cinttypes>
#include <optional>
#include <string>

#include "emu/event_log.h"
#include "emu/machine.h"
#include "host/image.h"
#include "host/inspector.h"

namespace {

constexpr uint64_t kExpectedHash = 0xb197c0b439e61f52ULL;

uint64_t fnv1a(const emu::RgbImage& image) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (uint8_t byte : image.rgb) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Lets time pass until the beam is at `line`, `dot` of the refresh under
// way, or of the next one when it has passed it (mode 13h: 800 dots a line
// at 25.175 MHz).
void advance_to(emu::Machine& machine, int line, int dot) {
    constexpr int64_t kDotClock = 25'175'000;
    const emu::Raster raster = machine.raster();
    const emu::BeamPlace now = machine.beam_place(machine.now());
    int64_t dots = static_cast<int64_t>(line - now.line) * raster.line_dots + (dot - now.dot);
    if (dots <= 0) dots += static_cast<int64_t>(raster.total_lines) * raster.line_dots;
    machine.advance(dots * emu::kPicosecondsPerSecond / kDotClock);
}

struct KeepFirst : emu::FrameSink {
    void on_frame(const emu::Frame& frame) override {
        if (!frame_) frame_ = frame;
    }
    std::optional<emu::Frame> frame_;
};

// A planar 320x200 mode (mode 13h unchained) with a split screen from line
// 300, a start address, panning, a few colours of its own and every plane
// byte written; a few writes logged at places of their own, one pointed at:
// every panel shows something besides the BIOS's values.
TEST(HostInspector, PictureOfAFixedRefresh) {
    emu::Machine machine;
    machine.bios_set_mode(0x13);
    machine.out16(0x3C4, 0x0604);   // chain-4 off
    machine.out16(0x3D4, 0x0014);   // doubleword addressing off
    machine.out16(0x3D4, 0xE317);   // byte mode
    machine.out16(0x3D4, 0x2C18);   // line compare 12Ch: bits 0-7 2Ch,
    machine.out16(0x3D4, 0x0109);   // bit 9 clear (bit 8 set in the overflow)
    machine.out16(0x3D4, 0x400C);   // start address 4000h + 0Ch
    machine.out16(0x3D4, 0x0C0D);
    machine.out8(0x3C0, 0x33);      // pel panning 2
    machine.out8(0x3C0, 0x02);
    machine.out16(0x3C4, 0x0502);   // map mask 0101b
    machine.out8(0x3C8, 0x10);
    for (int i = 0; i < 16 * 3; ++i) machine.out8(0x3C9, static_cast<uint8_t>(i + 15));
    for (int offset = 0; offset < 0x10000; ++offset) {
        for (int plane = 0; plane < 4; ++plane) {
            const auto o = static_cast<uint16_t>(offset);
            machine.set_plane_byte(plane, o, static_cast<uint8_t>(0x10 + (offset / 80 / 16 + plane) % 16));
        }
    }
    // One refresh's writes: a start address in the vertical blanking, memory
    // in the displayed area, a palette entry in the horizontal blanking.
    emu::EventLog log(machine);
    machine.add_trace_sink(&log);
    KeepFirst sink;
    machine.set_frame_sink(&sink);
    while (!sink.frame_) machine.advance(emu::kPicosecondsPerSecond / 1000);
    machine.set_frame_sink(nullptr);
    advance_to(machine, 0, 0);  // the next refresh
    advance_to(machine, 50, 100);
    machine.vram_write16(0x4100, 0x1234);
    advance_to(machine, 120, 300);
    machine.vram_fill16(0x0000, 0, 40);
    advance_to(machine, 200, 660);
    machine.out8(0x3C8, 0x20);
    machine.out8(0x3C9, 0x3F);
    advance_to(machine, 430, 10);
    machine.out16(0x3D4, 0x410C);
    advance_to(machine, 431, 0);
    machine.remove_trace_sink(&log);

    host::InspectorView view;
    view.frame = &*sink.frame_;
    view.machine = &machine;
    view.events = &log.current();
    // The refresh before, faint, with the write pointed at: a DAC write in
    // the vertical blanking; the beam paused at the end of line 200.
    emu::RefreshEvents before{log.current().frame - 1, log.current().raster, {}, 0};
    emu::Event palette;
    palette.line = 420;
    palette.dot = 300;
    palette.time = emu::kPicosecondsPerSecond / 50;
    palette.port = 0x3C9;
    palette.value = 0x2A;
    palette.reached = emu::WriteReached{emu::ReachedRegister{emu::Unit::kDac, 0x20, false, 1}, 0x2A};
    before.events.push_back(palette);
    view.events_before = &before;
    view.pointed = 0;
    view.pointed_before = true;
    view.beam = emu::BeamPlace{log.current().frame, 200, 799};
    view.status = "status line";
    const emu::RgbImage picture = host::inspector_picture(view);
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

// The text mode the machine starts in, a line printed: video memory shown as
// its four planes (characters, attributes, the font), the window's bytes
// outlined.
TEST(HostInspector, PictureOfTheTextMode) {
    constexpr uint64_t kExpectedTextHash = 0x20f1f4974ecd3a25ULL;
    emu::Machine machine;
    const char line[] = "Planes 0 and 1 hold this line, plane 2 the font.\r\n";
    machine.console_write(line, sizeof line - 1);
    KeepFirst sink;
    machine.set_frame_sink(&sink);
    while (!sink.frame_) machine.advance(emu::kPicosecondsPerSecond / 1000);
    machine.set_frame_sink(nullptr);
    const emu::RgbImage picture = host::inspector_picture(*sink.frame_, machine);
    const uint64_t hash = fnv1a(picture);
    if (hash != kExpectedTextHash) {
        std::string error;
        host::write_png("inspector-text-got.png", picture, error);
        ADD_FAILURE() << "hash " << std::hex << hash << ", saved inspector-text-got.png " << error;
    }
}

}  // namespace
