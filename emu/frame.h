// One finished display refresh, as the emulated VGA scanned it out.
//
// The scan-out stores palette indices per scan line and the DAC contents that
// were in force while each line was drawn (the DAC can be rewritten mid-frame,
// and the picture must show that). Consumers turn a frame into RGB with
// frame_to_rgb(), either every scan line or, for the size that DOS emulators
// save (320x200 in a double-scanned mode), every row's second scan line.
#pragma once

#include <cstdint>
#include <vector>

namespace emu {

using Picoseconds = int64_t;
constexpr Picoseconds kPicosecondsPerSecond = 1'000'000'000'000LL;

struct Frame {
    uint64_t number = 0;        // refreshes completed since power-on, from 0
    Picoseconds time = 0;       // virtual time at the start of the vertical retrace that ended it
    double refresh_hz = 0.0;    // from the timing registers in force during the frame
    int width = 0;              // pixels per scan line (dots / 2 in 8-bit colour mode)
    int lines = 0;              // scan lines displayed
    int row_scan_lines = 1;     // scan lines per character row (maximum scan line + 1, doubled)
    std::vector<uint8_t> pixels;           // width * lines palette indices
    std::vector<uint16_t> line_palette;    // per scan line: index into palettes
    std::vector<std::vector<uint8_t>> palettes;  // 768 six-bit DAC components each
};

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

// A six-bit DAC value on an eight-bit display.
constexpr uint8_t dac_to_8bit(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// all_scanlines: every scan line; otherwise the last scan line of every row
// (row_scan_lines apart), giving 320x200 for the show's mode.
RgbImage frame_to_rgb(const Frame& frame, bool all_scanlines);

// Receives each finished refresh at the start of vertical retrace.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void on_frame(const Frame& frame) = 0;
};

}  // namespace emu
