/*
 * Turns pictures into PNG bytes with libpng and writes byte buffers to disk through AtomicFile.
 * Both public encode_png overloads fill a PngLayout and pass it to encode. encode rejects empty
 * pictures and puts the path in front of any error, then calls the inner encode_png, which streams
 * the rows into a memory vector through png_append. write_png chains encoding and write_file, so a
 * failed encode never touches the disk.
 */
#include "host/image.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "host/atomic_file.h"

namespace host {

namespace {

// An indexed picture's colour map: every DAC entry.
constexpr int kColourMapEntries = 256;

// Carries libpng's error text out of png_fail; it is handed to libpng as the error pointer, so it
// must outlive the write struct.
struct PngError {
    std::string message;
};

// libpng's error callback stores the message, then longjmps back to the setjmp in encode_png, so
// it never returns normally.
void png_fail(png_structp png, png_const_charp message) {
    static_cast<PngError*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

// Warnings are dropped, so only errors end an encode.
void png_warn(png_structp, png_const_charp) {}

// Write callback: appends each chunk libpng produces to the vector given to png_set_write_fn, so
// the whole file builds up in memory.
void png_append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing to flush, because the output is a memory vector.
void png_no_flush(png_structp) {}

// What a PNG file holds: its header and colour map, and its rows.
struct PngLayout {
    int width;
    int height;
    int colour_type;
    const png_color* palette;  // PNG_COLOR_TYPE_PALETTE only: 256 entries
    const uint8_t* rows;
    size_t row_bytes;
};

// Encodes into memory; false with a message on failure. Kept free of C++
// objects with destructors in the frame that longjmp returns to, since libpng
// reports errors that way.
bool encode_png(const PngLayout& layout, std::vector<uint8_t>& out, PngError& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, png_fail, png_warn);
    if (!png) {
        error.message = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when png_fail longjmps here. Both that path and a failed info struct
    // free the write struct and report failure; a failed info struct leaves the message empty.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, png_append, png_no_flush);
    // The pictures are flat colours: the fastest compression is nearly as
    // small as the best, at a fraction of the time.
    png_set_compression_level(png, 1);
    // Bit depth is 8 for both layouts: one byte per channel for RGB, and one index per pixel for
    // the palette.
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height), 8,
                 layout.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Only the indexed layout has a palette, and all 256 entries are written.
    if (layout.palette) png_set_PLTE(png, info, layout.palette, kColourMapEntries);
    png_write_info(png, info);
    // Rows are read row_bytes apart from one flat buffer. For an RGB image 320 wide, rows are 960
    // bytes long, so row 2 starts at byte 1920.
    for (int y = 0; y < layout.height; ++y) png_write_row(png, &layout.rows[static_cast<size_t>(y) * layout.row_bytes]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// out is cleared first, so a failure leaves no stale bytes in it; sizes that are zero or negative
// fail before libpng is set up.
bool encode(const PngLayout& layout, const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    if (layout.width <= 0 || layout.height <= 0) {
        error = path + ": empty picture";
        return false;
    }
    PngError png_error;
    if (encode_png(layout, out, png_error)) return true;
    // An error with no libpng text, such as a failed struct allocation, falls back to a generic
    // message.
    error = path + ": " + (png_error.message.empty() ? "PNG encoding failed" : png_error.message);
    return false;
}

}  // namespace

bool encode_png(const emu::RgbImage& image, const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    return encode({image.width, image.height, PNG_COLOR_TYPE_RGB, nullptr, image.rgb.data(),
                   static_cast<size_t>(image.width) * 3},
                  path, out, error);
}

bool encode_png(const IndexedPicture& picture, const std::string& path, std::vector<uint8_t>& out,
                std::string& error) {
    // Unpacks the picture's flat colour table, three bytes an entry, into libpng's structs; entry
    // 5 takes colours[15..17].
    png_color palette[kColourMapEntries];
    for (int i = 0; i < kColourMapEntries; ++i) {
        palette[i] = png_color{picture.colours[i * 3], picture.colours[i * 3 + 1], picture.colours[i * 3 + 2]};
    }
    return encode({picture.width, picture.height, PNG_COLOR_TYPE_PALETTE, palette, picture.pixels.data(),
                   static_cast<size_t>(picture.width)},
                  path, out, error);
}

// Writes to the AtomicFile's temporary path and commits only after every byte is written and
// flushed and the file is closed; any earlier failure returns without a commit.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    AtomicFile target(path);
    std::FILE* file = std::fopen(target.temp_path().c_str(), "wb");
    if (!file) {
        error = file_error(path, errno);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    // errno is saved right after a failed write or flush, before fclose can overwrite it.
    int write_errno = written ? 0 : errno;
    bool closed = std::fclose(file) == 0;
    // When only the close failed, its errno is the one reported.
    if (written && !closed) write_errno = errno;
    if (!written || !closed) {
        // A failure that left errno at zero still gets a message.
        error = write_errno != 0 ? file_error(path, write_errno) : path + ": write failed";
        return false;
    }
    if (!target.commit()) {
        error = target.error();
        return false;
    }
    return true;
}

bool write_png(const std::string& path, const emu::RgbImage& image, std::string& error) {
    std::vector<uint8_t> bytes;
    // Short-circuits: the file is written only when encoding succeeds, and both steps share
    // `error`.
    return encode_png(image, path, bytes, error) && write_file(path, bytes, error);
}

}  // namespace host
