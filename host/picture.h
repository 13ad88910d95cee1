// Pictures of finished refreshes as the host shows and saves them: which scan
// lines a picture keeps, RGB and palette-indexed forms, resampling. Plain
// computation with no library, shared by the Linux program and the web page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "emu/frame.h"

namespace host {

// Whether a saved picture keeps every scan line. The show's mode shows every
// pixel row on two scan lines; its pictures keep one of the two (320x200)
// unless every scan line is asked for. A mode whose rows are taller (text
// mode's character rows) always keeps every scan line: one per row would not
// be a picture.
bool keeps_all_scanlines(const emu::Frame& frame, bool scanlines_asked);

// The picture of a refresh, as frame_to_rgb makes it.
emu::RgbImage frame_picture(const emu::Frame& frame, bool scanlines_asked);

// The scan lines that frame_picture keeps, top to bottom.
std::vector<int> picture_scan_lines(const emu::Frame& frame, bool scanlines_asked);

// The same picture as palette indices with one 256-colour map. When every kept
// line was drawn with the same DAC contents the map is that DAC, exactly, and
// the indices are the frame's own. When the DAC changed within the picture the
// map holds the picture's distinct colours (or, beyond 256 of them, the DAC of
// most of its lines).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;           // width * height
    std::array<uint8_t, 768> colours{};    // 8-bit red, green, blue per index
};
IndexedPicture frame_indexed_picture(const emu::Frame& frame, bool scanlines_asked);

// The picture size of a video recording, which cannot change size in the
// middle: that of the show's mode (320x200, or 320x400 with every scan line;
// an MP4 file doubles it, a GIF is 640x400). Pictures of another mode (text
// mode before and after the show) are resampled to it.
constexpr int kRecordingWidth = 320;
constexpr int recording_height(bool scanlines_asked) { return scanlines_asked ? 400 : 200; }

// Nearest-neighbour resampling to another size.
emu::RgbImage resize_nearest(const emu::RgbImage& image, int width, int height);
IndexedPicture resize_nearest(const IndexedPicture& picture, int width, int height);

}  // namespace host
