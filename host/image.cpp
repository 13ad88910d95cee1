#include "host/image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace host {

namespace {

constexpr int kPaletteColours = 256;
constexpr int kDacComponents = kPaletteColours * 3;

// The rows of a double-scanned mode are two scan lines each.
constexpr int kDoubleScan = 2;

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
        uint32_t key = (uint32_t{rgb.rgb[p * 3]} << 16) | (uint32_t{rgb.rgb[p * 3 + 1]} << 8) |
                       rgb.rgb[p * 3 + 2];
        auto found = index_of.find(key);
        if (found == index_of.end()) {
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
        int sy = static_cast<int>(static_cast<int64_t>(y) * from_h / to_h);
        for (int x = 0; x < to_w; ++x) {
            int sx = static_cast<int>(static_cast<int64_t>(x) * from_w / to_w);
            std::copy_n(&from[(static_cast<size_t>(sy) * from_w + sx) * kBytes], kBytes,
                        &to[(static_cast<size_t>(y) * to_w + x) * kBytes]);
        }
    }
}

std::string temp_name_for(const std::string& final_path) {
    std::filesystem::path path(final_path);
    std::string name(".");
    name.append(path.filename().string()).append(".part").append(std::to_string(getpid()));
    return (path.parent_path() / name).string();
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

    bool one_dac = std::all_of(lines.begin(), lines.end(), [&](int line) {
        return palette_of_line(frame, line) == palette_of_line(frame, lines.front());
    });
    if (!one_dac && index_distinct_colours(frame_picture(frame, scanlines_asked), out)) return out;

    int dac = lines.empty() ? 0 : (one_dac ? palette_of_line(frame, lines.front())
                                           : most_used_palette(frame, lines));
    if (dac < static_cast<int>(frame.palettes.size())) dac_to_colours(frame.palettes[dac], out.colours);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int row = 0; row < out.height; ++row) {
        std::copy_n(&frame.pixels[static_cast<size_t>(lines[row]) * frame.width], frame.width,
                    &out.pixels[static_cast<size_t>(row) * out.width]);
    }
    return out;
}

emu::RgbImage resize_nearest(const emu::RgbImage& image, int width, int height) {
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

std::string file_error(const std::string& path, int error_number) {
    return path + ": " + std::strerror(error_number);
}

AtomicFile::AtomicFile(std::string final_path)
    : final_path_(std::move(final_path)), temp_path_(temp_name_for(final_path_)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::commit() {
    if (done_) return error_.empty();
    done_ = true;
    if (std::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
        error_ = file_error(final_path_, errno);
        std::remove(temp_path_.c_str());
        return false;
    }
    return true;
}

void AtomicFile::discard() {
    if (done_) return;
    done_ = true;
    std::remove(temp_path_.c_str());
}

namespace {

struct PngError {
    std::string message;
};

void png_fail(png_structp png, png_const_charp message) {
    static_cast<PngError*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void png_warn(png_structp, png_const_charp) {}

// Encodes into an open file; false with a message on failure. Kept free of
// C++ objects with destructors, since libpng reports errors by longjmp.
bool encode_png(std::FILE* file, const emu::RgbImage& image, PngError& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, png_fail, png_warn);
    if (!png) {
        error.message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, &image.rgb[static_cast<size_t>(y) * image.width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const std::string& path, const emu::RgbImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0) {
        error = path + ": empty picture";
        return false;
    }
    AtomicFile target(path);
    std::FILE* file = std::fopen(target.temp_path().c_str(), "wb");
    if (!file) {
        error = file_error(path, errno);
        return false;
    }
    PngError png_error;
    bool encoded = encode_png(file, image, png_error);
    int write_errno = std::ferror(file) ? errno : 0;
    bool closed = std::fclose(file) == 0;
    if (!closed && write_errno == 0) write_errno = errno;
    if (!encoded || !closed || write_errno != 0) {
        error = write_errno != 0 ? file_error(path, write_errno)
                                 : path + ": " + (png_error.message.empty() ? "write failed" : png_error.message);
        return false;
    }
    if (!target.commit()) {
        error = target.error();
        return false;
    }
    return true;
}

}  // namespace host
