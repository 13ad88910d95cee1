// A recording as an H.264 video in an MP4 file, through the ffmpeg program.
#pragma once

#include <memory>
#include <string>

#include "host/recorder.h"

namespace host {

std::unique_ptr<Recorder> make_mp4_recorder(const std::string& path, bool scanlines);

}  // namespace host
