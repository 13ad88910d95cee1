// Conversion of a scanned-out frame to RGB: each line through the DAC
// contents it was drawn with, six-bit components widened as (v << 2) | (v >> 4).
#include "emu/frame.h"

#include <algorithm>

namespace emu {

RgbImage frame_to_rgb(const Frame& frame, bool all_scanlines) {
    RgbImage image;
    const int step = all_scanlines ? 1 : std::max(1, frame.row_scan_lines);
    image.width = frame.width;
    image.height = frame.lines / step;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    uint8_t* out = image.rgb.data();
    uint8_t lut[256][3];
    int lut_palette = -1;  // the palette the table was built from
    for (int row = 0; row < image.height; ++row) {
        // Every scan line, or the last scan line of each row.
        int line = all_scanlines ? row : row * step + step - 1;
        int palette = frame.line_palette.at(line);
        if (palette != lut_palette) {
            const std::vector<uint8_t>& dac = frame.palettes.at(palette);
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 3; ++c) lut[i][c] = dac_to_8bit(dac[i * 3 + c]);
            lut_palette = palette;
        }
        const uint8_t* in = frame.pixels.data() + static_cast<size_t>(line) * frame.width;
        for (int x = 0; x < frame.width; ++x, out += 3) {
            const uint8_t* rgb = lut[in[x]];
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
        }
    }
    return image;
}

}  // namespace emu
