// A recording as a folder of PNG pictures, one per refresh.
#pragma once

#include <memory>
#include <string>

#include "host/recorder.h"

namespace host {

// `folder` must exist.
std::unique_ptr<Recorder> make_folder_recorder(const std::string& folder, bool scanlines);

// The name of the PNG file of refresh `index` (from 0) in a recording folder.
std::string folder_frame_name(long index);

}  // namespace host
