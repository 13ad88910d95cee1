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

std::string temp_name_for(const std::string& final_path) {
    std::filesystem::path path(final_path);
    std::string name(".");
    name.append(path.filename().string()).append(".part").append(std::to_string(getpid()));
    return (path.parent_path() / name).string();
}

}  // namespace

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
