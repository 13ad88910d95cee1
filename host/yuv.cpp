#include "host/yuv.h"

#include <cstddef>
#include <cstring>

#include "host/picture.h"

namespace host {

namespace {

// BT.601: Y' = 0.299 R + 0.587 G + 0.114 B, scaled to 219 steps above 16;
// Cb and Cr the scaled blue and red differences, 224 steps around 128. The
// weights in 16-bit fixed point, rounded to the nearest step.
constexpr int kFraction = 16;
constexpr int kHalf = 1 << (kFraction - 1);

uint8_t luma(int r, int g, int b) { return static_cast<uint8_t>(16 + ((16829 * r + 33039 * g + 6416 * b + kHalf) >> kFraction)); }
uint8_t blue_difference(int r, int g, int b) {
    return static_cast<uint8_t>(128 + ((-9714 * r - 19071 * g + 28784 * b + kHalf) >> kFraction));
}
uint8_t red_difference(int r, int g, int b) {
    return static_cast<uint8_t>(128 + ((28784 * r - 24103 * g - 4681 * b + kHalf) >> kFraction));
}

struct Planes {
    uint8_t* y;
    uint8_t* cb;
    uint8_t* cr;
};

Planes planes_of(std::vector<uint8_t>& out, int width, int height) {
    const size_t luma_size = static_cast<size_t>(width) * height;
    out.resize(luma_size * 3 / 2);
    return {out.data(), out.data() + luma_size, out.data() + luma_size + luma_size / 4};
}

// Each pixel of `image` becomes a 2x2 block; rows for which `skip_row` says
// so are left as they are in `out`. Runs of one colour are the rule in the
// show's pictures, so the last colour's conversion is kept.
template <typename SkipRow>
void doubled(const emu::RgbImage& image, std::vector<uint8_t>& out, SkipRow skip_row) {
    const int width = image.width * 2;
    Planes p = planes_of(out, width, image.height * 2);
    uint32_t last_rgb = 0xFFFFFFFF;
    YCbCr last{};
    for (int y = 0; y < image.height; ++y) {
        if (skip_row(y)) continue;
        const uint8_t* from = &image.rgb[static_cast<size_t>(y) * image.width * 3];
        uint8_t* top = p.y + static_cast<size_t>(2 * y) * width;
        uint8_t* bottom = top + width;
        uint8_t* cb = p.cb + static_cast<size_t>(y) * image.width;
        uint8_t* cr = p.cr + static_cast<size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x, from += 3) {
            const uint32_t rgb = static_cast<uint32_t>(from[0]) << 16 | from[1] << 8 | from[2];
            if (rgb != last_rgb) {
                last = to_ycbcr(from[0], from[1], from[2]);
                last_rgb = rgb;
            }
            top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = last.y;
            cb[x] = last.cb;
            cr[x] = last.cr;
        }
    }
}

// A picture already at the video's size: each 2x2 block's colour sample is
// the average of its four pixels.
void subsampled(const emu::RgbImage& image, std::vector<uint8_t>& out) {
    Planes p = planes_of(out, image.width, image.height);
    const uint8_t* rgb = image.rgb.data();
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x, rgb += 3) *p.y++ = luma(rgb[0], rgb[1], rgb[2]);
    }
    const size_t row = static_cast<size_t>(image.width) * 3;
    for (int y = 0; y < image.height; y += 2) {
        for (int x = 0; x < image.width; x += 2) {
            const uint8_t* a = &image.rgb[y * row + x * 3];
            int sum[3];
            for (int c = 0; c < 3; ++c) sum[c] = (a[c] + a[c + 3] + a[row + c] + a[row + c + 3] + 2) / 4;
            *p.cb++ = blue_difference(sum[0], sum[1], sum[2]);
            *p.cr++ = red_difference(sum[0], sum[1], sum[2]);
        }
    }
}

}  // namespace

YCbCr to_ycbcr(uint8_t red, uint8_t green, uint8_t blue) {
    return {luma(red, green, blue), blue_difference(red, green, blue), red_difference(red, green, blue)};
}

void to_i420(const emu::RgbImage& image, int width, int height, std::vector<uint8_t>& out) {
    if (image.width * 2 == width && image.height * 2 == height) return doubled(image, out, [](int) { return false; });
    if (image.width == width && image.height == height) return subsampled(image, out);
    subsampled(resize_nearest(image, width, height), out);
}

void update_i420(const emu::RgbImage& image, const emu::RgbImage& previous, int width, int height,
                 std::vector<uint8_t>& out) {
    const bool same_size = previous.width == image.width && previous.height == image.height;
    const size_t luma_size = static_cast<size_t>(width) * height;
    if (!same_size || image.width * 2 != width || image.height * 2 != height || out.size() != luma_size * 3 / 2) {
        return to_i420(image, width, height, out);
    }
    const size_t row = static_cast<size_t>(image.width) * 3;
    doubled(image, out, [&](int y) { return std::memcmp(&image.rgb[y * row], &previous.rgb[y * row], row) == 0; });
}

}  // namespace host
