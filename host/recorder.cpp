/*
 * Holds the table of recording formats and picks one for a path: an existing folder wins over any
 * file ending, otherwise the first format whose ending matches, case aside. The same table
 * supplies the endings named in the error message, so one new entry updates both.
 */
#include "host/recorder.h"

#include <filesystem>
#include <vector>

#include "host/folder_recorder.h"
#include "host/gif_recorder.h"
#include "host/mp4_recorder.h"

namespace host {

namespace {

// In the order --help names them. A new format is one entry here.
const RecordFormat kFormats[] = {
    {"mp4", ".mp4", "FILE.mp4 (H.264 through ffmpeg, each distinct picture once at its own time)",
     make_mp4_recorder},
    {"gif", ".gif", "FILE.gif (640x400, so that the text screen reads)", make_gif_recorder},
    {"folder", "", "an existing folder (one indexed PNG per refresh, frame-000000.png on)", make_folder_recorder},
};

// "a, b or c"
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // " or " goes before the last item and ", " before the others: {".mp4", ".gif"} gives
        // ".mp4 or .gif", and an empty list gives "".
        if (i > 0) text += i + 1 == items.size() ? " or " : ", ";
        text += items[i];
    }
    return text;
}

}  // namespace

std::span<const RecordFormat> record_formats() { return kFormats; }

const RecordFormat* record_format_of(const std::string& path) {
    std::error_code ec;
    // With the error_code form a missing or unreadable path gives false instead of throwing, so
    // such a path is judged by its ending alone.
    const bool folder = std::filesystem::is_directory(path, ec);
    for (const RecordFormat& format : kFormats) {
        if (format.extension.empty() && folder) return &format;
    }
    for (const RecordFormat& format : kFormats) {
        if (!format.extension.empty() && has_extension(path, format.extension)) return &format;
    }
    return nullptr;
}

std::string record_path_error(const std::string& path) {
    std::vector<std::string> endings;
    for (const RecordFormat& format : kFormats) {
        if (!format.extension.empty()) endings.emplace_back(format.extension);
    }
    return "'" + path + "' is neither a " + listed(endings) + " file nor an existing folder";
}

emu::Picoseconds refresh_period(const emu::Frame& frame) {
    // A frame without a rate falls back to 70 Hz: 10^12 / 70, truncated, gives 14,285,714,285
    // picoseconds.
    double hz = frame.refresh_hz > 0.0 ? frame.refresh_hz : 70.0;
    return static_cast<emu::Picoseconds>(static_cast<double>(emu::kPicosecondsPerSecond) / hz);
}

bool has_extension(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    std::string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        // Only the path's letters are lowered, so each suffix must be written in lower case:
        // "CLIP.GIF" matches ".gif".
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

}  // namespace host
