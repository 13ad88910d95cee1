// Files of pictures: PNG files, written atomically.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "emu/frame.h"
#include "host/picture.h"

namespace host {

// A file written under a temporary name in the same folder and renamed to its
// final name only when complete: a failed write leaves nothing under the final
// name, and the temporary file is removed.
class AtomicFile {
public:
    explicit AtomicFile(std::string final_path);
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& final_path() const { return final_path_; }
    const std::string& temp_path() const { return temp_path_; }
    // Renames the temporary file to the final name; false (and error()) on failure.
    bool commit();
    void discard();
    const std::string& error() const { return error_; }

private:
    std::string final_path_;
    std::string temp_path_;
    std::string error_;
    bool done_ = false;
};

// Writes an RGB picture as a PNG file, atomically. On failure returns false
// with a message in `error` and leaves no file under `path`.
bool write_png(const std::string& path, const emu::RgbImage& image, std::string& error);

// A PNG file's bytes in `out`: 8-bit RGB, or indexed with the picture's
// 256-colour map. `path` names the file in error messages.
bool encode_png(const emu::RgbImage& image, const std::string& path, std::vector<uint8_t>& out, std::string& error);
bool encode_png(const IndexedPicture& picture, const std::string& path, std::vector<uint8_t>& out,
                std::string& error);

// Writes `bytes` to `path` atomically; false with `error`, leaving no file.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

// A message for errno, "path: reason".
std::string file_error(const std::string& path, int error_number);

}  // namespace host
