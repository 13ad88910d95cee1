// Recordings of the show: every finished refresh into a file or a folder, in
// one of the formats of the table below (recorder.cpp).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "emu/frame.h"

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

// A kind of recording: one entry of record_formats() each.
struct RecordFormat {
    std::string_view name;       // "mp4", "gif", "folder"
    std::string_view extension;  // the file name's ending (any case); empty: an existing folder
    std::string_view help;       // its part of --help's text on --record
    // `scanlines`: keep every scan line (see picture.h).
    std::unique_ptr<Recorder> (*make)(const std::string& path, bool scanlines);
};

std::span<const RecordFormat> record_formats();

// The format that records to `path` (an existing folder, or a file name by its
// ending), or null. Looks at the file system.
const RecordFormat* record_format_of(const std::string& path);

// The message for a path no format records to.
std::string record_path_error(const std::string& path);

// The length of one refresh, for the last picture of a recording.
emu::Picoseconds refresh_period(const emu::Frame& frame);

// True when the file name `text` ends with `suffix` (".gif"), whatever the
// case of its letters.
bool has_extension(std::string_view text, std::string_view suffix);

}  // namespace host
