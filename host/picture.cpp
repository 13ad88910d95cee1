/*
 * Turns finished frames into the pictures the host saves. picture_scan_lines picks the kept scan
 * lines: all of them, or the last of each row. frame_picture renders those lines as RGB.
 * frame_indexed_picture copies their palette indices under one DAC, or indexes the distinct
 * colours when the lines used different DACs. The resize_nearest overloads then bring either form
 * to a recording's fixed size.
 */
#include "host/picture.h"

#include <algorithm>
#include <map>

namespace host {

namespace {

constexpr int kPaletteColours = 256;
constexpr int kDacComponents = kPaletteColours * 3;

// The rows of a double-scanned mode are two scan lines each.
constexpr int kDoubleScan = 2;

// Converts at most 768 components, so a shorter DAC leaves the remaining colours as they were,
// which is zero in a new picture.
void dac_to_colours(const std::vector<uint8_t>& dac, std::array<uint8_t, 768>& colours) {
    for (int i = 0; i < kDacComponents && i < static_cast<int>(dac.size()); ++i) {
        colours[i] = emu::dac_to_8bit(dac[i]);
    }
}

// The DAC that drew a scan line (an empty palette when the frame has none).
uint16_t palette_of_line(const emu::Frame& frame, int line) {
    if (line < static_cast<int>(frame.line_palette.size())) return frame.line_palette[line];
    return 0;
}

int most_used_palette(const emu::Frame& frame, const std::vector<int>& lines) {
    std::map<uint16_t, int> uses;
    for (int line : lines) uses[palette_of_line(frame, line)]++;
    // Ties go to the lowest DAC number, because max_element keeps the first largest count in the
    // map's ascending order; with no lines the result is 0.
    auto best = std::max_element(uses.begin(), uses.end(),
                                 [](auto& a, auto& b) { return a.second < b.second; });
    return best == uses.end() ? 0 : best->first;
}

// When the DAC changed within the picture: index the picture's distinct
// colours. Returns false when there are more than 256 of them.
bool index_distinct_colours(const emu::RgbImage& rgb, IndexedPicture& out) {
    std::map<uint32_t, uint8_t> index_of;
    out.pixels.resize(static_cast<size_t>(rgb.width) * rgb.height);
    for (size_t p = 0; p < out.pixels.size(); ++p) {
        // Packs red, green and blue into one 24-bit key, so each distinct colour is looked up
        // once.
        uint32_t key = (uint32_t{rgb.rgb[p * 3]} << 16) | (uint32_t{rgb.rgb[p * 3 + 1]} << 8) |
                       rgb.rgb[p * 3 + 2];
        auto found = index_of.find(key);
        if (found == index_of.end()) {
            // A 257th distinct colour stops the indexing; the caller then falls back to one DAC
            // and rewrites every pixel.
            if (index_of.size() == kPaletteColours) return false;
            uint8_t index = static_cast<uint8_t>(index_of.size());
            found = index_of.emplace(key, index).first;
            std::copy_n(&rgb.rgb[p * 3], 3, &out.colours[index * 3]);
        }
        out.pixels[p] = found->second;
    }
    return true;
}

template <int kBytes>
void resample(const std::vector<uint8_t>& from, int from_w, int from_h, std::vector<uint8_t>& to,
              int to_w, int to_h) {
    to.resize(static_cast<size_t>(to_w) * to_h * kBytes);
    for (int y = 0; y < to_h; ++y) {
        // The source row is y * from_h / to_h rounded down, computed in 64 bits; going from 200
        // rows to 400, y 3 maps to row 1.
        int sy = static_cast<int>(static_cast<int64_t>(y) * from_h / to_h);
        for (int x = 0; x < to_w; ++x) {
            int sx = static_cast<int>(static_cast<int64_t>(x) * from_w / to_w);
            std::copy_n(&from[(static_cast<size_t>(sy) * from_w + sx) * kBytes], kBytes,
                        &to[(static_cast<size_t>(y) * to_w + x) * kBytes]);
        }
    }
}

}  // namespace

bool keeps_all_scanlines(const emu::Frame& frame, bool scanlines_asked) {
    return scanlines_asked || frame.row_scan_lines > kDoubleScan;
}

emu::RgbImage frame_picture(const emu::Frame& frame, bool scanlines_asked) {
    return emu::frame_to_rgb(frame, keeps_all_scanlines(frame, scanlines_asked));
}

std::vector<int> picture_scan_lines(const emu::Frame& frame, bool scanlines_asked) {
    std::vector<int> lines;
    if (keeps_all_scanlines(frame, scanlines_asked)) {
        for (int line = 0; line < frame.lines; ++line) lines.push_back(line);
        return lines;
    }
    int step = std::max(frame.row_scan_lines, 1);
    for (int line = step - 1; line < frame.lines; line += step) lines.push_back(line);
    return lines;
}

IndexedPicture frame_indexed_picture(const emu::Frame& frame, bool scanlines_asked) {
    IndexedPicture out;
    std::vector<int> lines = picture_scan_lines(frame, scanlines_asked);
    out.width = frame.width;
    out.height = static_cast<int>(lines.size());

    // Compares each kept line's DAC with the first line's; an empty list counts as one DAC.
    bool one_dac = std::all_of(lines.begin(), lines.end(), [&](int line) {
        return palette_of_line(frame, line) == palette_of_line(frame, lines.front());
    });
    if (!one_dac && index_distinct_colours(frame_picture(frame, scanlines_asked), out)) return out;

    // With several DACs and more than 256 colours, the most used DAC colours every row, so lines
    // drawn with another DAC take its colours.
    int dac = lines.empty() ? 0 : (one_dac ? palette_of_line(frame, lines.front())
                                           : most_used_palette(frame, lines));
    if (dac < static_cast<int>(frame.palettes.size())) dac_to_colours(frame.palettes[dac], out.colours);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    // Copies the frame's own indices row by row from each kept scan line.
    for (int row = 0; row < out.height; ++row) {
        std::copy_n(&frame.pixels[static_cast<size_t>(lines[row]) * frame.width], frame.width,
                    &out.pixels[static_cast<size_t>(row) * out.width]);
    }
    return out;
}

emu::RgbImage resize_nearest(const emu::RgbImage& image, int width, int height) {
    // The same size returns a copy unchanged; an empty source gives a black picture of the asked
    // size.
    if (image.width == width && image.height == height) return image;
    emu::RgbImage out;
    out.width = width;
    out.height = height;
    if (image.width > 0 && image.height > 0) {
        resample<3>(image.rgb, image.width, image.height, out.rgb, width, height);
    } else {
        out.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    }
    return out;
}

IndexedPicture resize_nearest(const IndexedPicture& picture, int width, int height) {
    // The colour map is kept as it is and only the indices are sampled, so an empty source gives
    // all index 0.
    if (picture.width == width && picture.height == height) return picture;
    IndexedPicture out;
    out.width = width;
    out.height = height;
    out.colours = picture.colours;
    if (picture.width > 0 && picture.height > 0) {
        resample<1>(picture.pixels, picture.width, picture.height, out.pixels, width,
                                    height);
    } else {
        out.pixels.assign(static_cast<size_t>(width) * height, 0);
    }
    return out;
}

}  // namespace host
