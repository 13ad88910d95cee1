// Files of pictures: PNG files, written atomically (atomic_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "emu/frame.h"
#include "host/picture.h"

namespace host {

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

}  // namespace host
