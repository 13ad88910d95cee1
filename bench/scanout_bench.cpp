// Speed of the emulated PC with every refresh scanned out: virtual seconds
// per wall second ("virtual/wall") for the show's display mode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "emu/machine.h"

namespace {

using emu::Machine;
using emu::Picoseconds;

constexpr uint16_t kAttr = 0x3C0, kMisc = 0x3C2, kSeq = 0x3C4, kCrtc = 0x3D4, kCrtcData = 0x3D5,
                   kStatus = 0x3DA;
constexpr uint16_t kRowBytes = 202;

struct Discard : emu::FrameSink {
    void on_frame(const emu::Frame& frame) override { benchmark::DoNotOptimize(frame.pixels.data()); }
};

void crtc(Machine& m, uint8_t index, uint8_t value) {
    m.out16(kCrtc, static_cast<uint16_t>(value << 8 | index));
}

// The show's layout: mode 0 with 808-pixel rows, the split at row 136 and
// the scrollable area from memory row 64, with some picture in memory.
void set_show_layout(Machine& m) {
    m.bios_set_mode(0x13);
    m.out16(kSeq, 0x0604);
    m.out16(kSeq, 0x0100);
    m.out8(kMisc, 0xE3);
    m.out16(kSeq, 0x0300);
    m.out8(kCrtc, 0x11);
    m.out8(kCrtcData, m.in8(kCrtcData) & 0x7F);
    crtc(m, 0x14, 0x00);
    crtc(m, 0x17, 0xE3);
    crtc(m, 0x13, 0x65);
    crtc(m, 0x18, 0x10);
    m.out8(kCrtc, 0x07);
    m.out8(kCrtcData, m.in8(kCrtcData) | 0x10);
    m.in8(kStatus);
    m.out8(kAttr, 0x30);
    m.out8(kAttr, 0x61);
    for (uint32_t i = 0; i < 0x10000; ++i)
        for (int p = 0; p < 4; ++p)
            m.set_plane_byte(p, static_cast<uint16_t>(i), static_cast<uint8_t>(i * 7 + p));
}

void wait_for_retrace(Machine& m) {
    while (m.in8(kStatus) & 0x08) {}
    while (!(m.in8(kStatus) & 0x08)) {}
}

void report(benchmark::State& state, Picoseconds virtual_time, double wall_seconds) {
    state.counters["virtual/wall"] = static_cast<double>(virtual_time) / 1e12 / wall_seconds;
}

// Lets one virtual second (~70 refreshes) pass per iteration with nothing but
// the scan-out at work, and reports virtual against wall time.
void scan_out_seconds(benchmark::State& state, Machine& m) {
    Discard sink;
    m.set_frame_sink(&sink);
    Picoseconds virtual_time = 0;
    double wall = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Picoseconds t = m.now();
        m.advance(1'000'000'000'000LL);
        virtual_time += m.now() - t;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    m.set_frame_sink(nullptr);
    report(state, virtual_time, wall);
}

// Time passing with nothing but the scan-out.
void BM_ScanOutOnly(benchmark::State& state) {
    Machine m;
    set_show_layout(m);
    scan_out_seconds(state, m);
}
BENCHMARK(BM_ScanOutOnly)->Unit(benchmark::kMillisecond);

// The text screen after the show: 80x25 cells of 9x16 dots from the font in
// plane 2, every cell filled, the cursor blinking. The window shows it in real
// time, so virtual/wall must stay well above 1.
void BM_TextScreen(benchmark::State& state) {
    Machine m;  // power-on: the BIOS text mode
    for (int cell = 0; cell < 80 * 25; ++cell) {
        m.set_plane_byte(0, static_cast<uint16_t>(2 * cell), static_cast<uint8_t>(0x20 + cell % 95));
        m.set_plane_byte(1, static_cast<uint16_t>(2 * cell), static_cast<uint8_t>(cell));
    }
    scan_out_seconds(state, m);
}
BENCHMARK(BM_TextScreen)->Unit(benchmark::kMillisecond);

// The show's frame loop as the machine sees it: letters drawn and erased
// through the map mask, the busy loop, the start address and panning written
// once per frame, and the retrace waits; two refreshes per frame.
void BM_ShowLikeFrames(benchmark::State& state) {
    Machine m;
    set_show_layout(m);
    Discard sink;
    m.set_frame_sink(&sink);
    Picoseconds virtual_time = 0;
    double wall = 0;
    uint16_t scroll = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Picoseconds t = m.now();
        for (int frame = 0; frame < 70; ++frame) {
            for (int pass = 0; pass < 2; ++pass) {  // draw, then erase after the busy loop
                for (int letter = 0; letter < 25; ++letter)
                    for (int plane = 0; plane < 4; ++plane) {
                        m.out16(kSeq, static_cast<uint16_t>((1 << plane) << 8 | 0x02));
                        for (int row = 0; row < 12; ++row)
                            m.vram_write16(static_cast<uint16_t>(12928 + (40 + row) * kRowBytes + letter * 3),
                                           0);
                    }
                if (pass == 0) {
                    wait_for_retrace(m);
                    m.execute(3);  // the busy loop: its set-up, three instructions a count
                    m.execute_after(3 * 10000);
                }
            }
            while (m.in8(kStatus) & 0x01) {}
            uint16_t a = static_cast<uint16_t>(12928 + scroll / 4);
            crtc(m, 0x0D, static_cast<uint8_t>(a));
            crtc(m, 0x0C, static_cast<uint8_t>(a >> 8));
            m.out8(kAttr, 0x33);
            m.out8(kAttr, static_cast<uint8_t>((scroll & 3) * 2));
            wait_for_retrace(m);
            m.bios_key_waiting();
            scroll = static_cast<uint16_t>((scroll + 1) % 800);
        }
        virtual_time += m.now() - t;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, virtual_time, wall);
}
BENCHMARK(BM_ShowLikeFrames)->Unit(benchmark::kMillisecond);

}  // namespace
