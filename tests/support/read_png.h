// A PNG file's pixels as libpng's simplified reader gives them, for tests
// that check what the program saved.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace host_test {

struct DecodedPng {
    int width = 0;   // 0 when the file could not be read
    int height = 0;
    std::vector<uint8_t> pixels;  // in the format asked for, row after row
};

// `format`: PNG_FORMAT_RGB (3 bytes a pixel) or PNG_FORMAT_GRAY (1 byte).
inline DecodedPng read_png(const std::filesystem::path& file, uint32_t format = PNG_FORMAT_RGB) {
    DecodedPng out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
    image.format = format;
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return DecodedPng{};
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return out;
}

}  // namespace host_test
