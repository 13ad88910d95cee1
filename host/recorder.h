// Recordings of the show: every finished refresh into a video file, an
// animated GIF or a folder of PNG pictures.
#pragma once

#include <memory>
#include <string>

#include "emu/frame.h"
#include "host/options.h"

namespace host {

class Recorder {
public:
    virtual ~Recorder() = default;  // an unfinished recording leaves no file behind

    // Checks that the recording can be written (the folder is writable, the
    // encoder exists) before the show starts. False with error() when not.
    virtual bool start() = 0;
    // One finished refresh. False with error() when the write failed; the
    // recording is then abandoned.
    virtual bool add(const emu::Frame& frame) = 0;
    // Completes the recording under its final name. False with error().
    virtual bool finish() = 0;

    const std::string& error() const { return error_; }

protected:
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

private:
    std::string error_;
};

// kind is mp4, gif or folder. `scanlines`: keep every scan line (see image.h).
std::unique_ptr<Recorder> make_recorder(RecordKind kind, const std::string& path, bool scanlines);

// The name of the PNG file of refresh `index` (from 0) in a recording folder.
std::string folder_frame_name(long index);

}  // namespace host
