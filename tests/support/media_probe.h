// What ffmpeg's tools make of a recording, for tests that check a video is
// complete and playable.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace host_test {

inline bool have_ffmpeg_and_ffprobe() {
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
}

// The pictures a video file holds, as ffprobe decodes them; -1 when it cannot.
inline long decoded_pictures(const std::filesystem::path& video) {
    std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                          "-of default=noprint_wrappers=1:nokey=1 '" + video.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    long frames = -1;
    if (std::fscanf(pipe, "%ld", &frames) != 1) frames = -1;
    pclose(pipe);
    return frames;
}

}  // namespace host_test
