// render_assets: draws the show's built-in pictures into PNG files, so that the
// art can be looked at without running the show.
//
//   render_assets OUTPUT_DIR
//
// writes, each scaled up 3 times:
//   glyphs.png    the 35 letters on a grid
//   text.png      the script's first page set as the show sets it, unbounced
//   backdrop.png  the 320x64 backdrop picture
//   screen.png    a 320x200 mock-up of the show's screen: a line of bouncing
//                 letters above the backdrop, in the colours shown while the
//                 pages play (the table less one fade step of 4)
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "emu/frame.h"
#include "host/image.h"
#include "show/assets/assets.h"

namespace {

constexpr int kScale = 3;
constexpr int kPlayingDarkening = 4;  // what the fade-in leaves off every component

struct Image {
    int width;
    int height;
    std::vector<uint8_t> indices;  // palette indices, row by row
};

Image blank_image(int width, int height, uint8_t colour) {
    return {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, colour)};
}

void put(Image& image, int x, int y, uint8_t colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    image.indices[static_cast<size_t>(y) * image.width + x] = colour;
}

void draw_glyph(Image& image, int left, int top, int glyph) {
    const GlyphSource& g = glyph_sources[glyph];
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) put(image, left + x, top + y, g.pixels[y * g.width + x]);
}

// The picture in the palette's colours, each component darkened by
// `darkening` as the fades do, scaled up for looking at.
emu::RgbImage to_rgb(const Image& image, int darkening) {
    emu::RgbImage rgb{image.width, image.height, {}};
    rgb.rgb.reserve(image.indices.size() * 3);
    for (uint8_t index : image.indices) {
        for (int c = 0; c < 3; ++c) {
            const int v = palette_table[3 * index + c] - darkening;
            rgb.rgb.push_back(emu::dac_to_8bit(static_cast<uint8_t>(v < 0 ? 0 : v)));
        }
    }
    return host::resize_nearest(rgb, image.width * kScale, image.height * kScale);
}

// Each glyph in a cell of 12x16 on a dark grey grid, 9 to a row.
Image glyph_sheet() {
    constexpr uint8_t kGrid = 8;
    constexpr int kCellWidth = 12, kCellHeight = 16, kPerRow = 9;
    const int rows = (kGlyphCount + kPerRow - 1) / kPerRow;
    Image image = blank_image(kPerRow * kCellWidth + 1, rows * kCellHeight + 1, 0);
    for (int y = 0; y <= rows * kCellHeight; ++y)
        for (int x = 0; x <= kPerRow * kCellWidth; ++x)
            if (x % kCellWidth == 0 || y % kCellHeight == 0) put(image, x, y, kGrid);
    for (int k = 0; k < kGlyphCount; ++k)
        draw_glyph(image, (k % kPerRow) * kCellWidth + 2, (k / kPerRow) * kCellHeight + 2, k);
    return image;
}

// Page `page` of the script set on a line, wrapped at `width` pixels.
Image text_sample(int page, int width) {
    const ScriptPage& p = script_pages[page];
    const int first = p.letters[0].x;
    const int last = p.letters[p.letter_count - 1].x + kGlyphWidth;
    const int lines = (last - first + width - 1) / width;
    Image image = blank_image(width, lines * 16 + 4, 0);
    for (int i = 0; i < p.letter_count; ++i) {
        const int x = p.letters[i].x - first;
        draw_glyph(image, x % width + 2, (x / width) * 16 + 2, p.letters[i].glyph);
    }
    return image;
}

// The show's screen at one moment of page 1: letters on the bounce curve
// above the split line, the backdrop below it.
Image screen_mockup() {
    constexpr int kSplitRow = 136;
    Image image = blank_image(320, 200, 0);
    for (int y = 0; y < kBackdropHeight; ++y)
        for (int x = 0; x < kBackdropWidth; ++x)
            put(image, x, kSplitRow + y, backdrop_image[y * kBackdropWidth + x]);
    const ScriptPage& p = script_pages[0];
    const int scroll = 300;
    for (int i = 0; i < p.letter_count; ++i) {
        const int phase = (i * 31 / 25 + 5) % kBouncePhases;
        const int x = p.letters[i].x + 4 - scroll;
        const int y = bounce_curve[phase] - 64;
        if (x > -8 && x < 320) {
            for (int r = 0; r < kGlyphHeight && y + r < kSplitRow; ++r)
                for (int c = 0; c < kGlyphWidth; ++c)
                    put(image, x + c, y + r, glyph_sources[p.letters[i].glyph].pixels[r * 8 + c]);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    struct Output {
        const char* name;
        Image image;
        int darkening;
    } outputs[] = {
        {"glyphs.png", glyph_sheet(), 0},
        {"text.png", text_sample(0, 320), 0},
        {"backdrop.png", {kBackdropWidth, kBackdropHeight,
                          std::vector<uint8_t>(backdrop_image, backdrop_image + sizeof backdrop_image)}, 0},
        {"screen.png", screen_mockup(), kPlayingDarkening},
    };
    for (const Output& out : outputs) {
        const std::string path = dir + "/" + out.name;
        std::string error;
        if (!host::write_png(path, to_rgb(out.image, out.darkening), error)) {
            std::fprintf(stderr, "render_assets: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
