#include "host/folder_recorder.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "host/atomic_file.h"
#include "host/image.h"

namespace host {

namespace {

// Indexed PNGs, each with the DAC of its refresh as colour map, at the
// refresh's own size: a file per refresh can show the mode as it was. A
// refresh identical to the one before (every second one while the letters
// scroll) is the same file again, without compressing it anew.
//
// The pictures are separate files, each complete when it appears under its
// name; when a write fails the recording stops there and the pictures
// written so far stay, as the message says.

// "frame-000123.png"
bool is_frame_name(std::string_view name) {
    constexpr std::string_view kStart = "frame-", kEnd = ".png";
    if (name.size() <= kStart.size() + kEnd.size() || !name.starts_with(kStart) || !name.ends_with(kEnd)) return false;
    for (char c : name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size())) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

class FolderRecorder : public Recorder {
public:
    FolderRecorder(std::string folder, bool scanlines) : folder_(std::move(folder)), scanlines_(scanlines) {}

    bool start() override {
        AtomicFile::remove_abandoned(folder_, is_frame_name);
        AtomicFile probe(path_of(0));
        std::string error;
        if (!can_create(probe, error)) return fail(error);
        return true;
    }

    bool add(const emu::Frame& frame) override {
        if (!error().empty()) return false;
        std::string path = path_of(count_);
        std::string error;
        IndexedPicture picture = frame_indexed_picture(frame, scanlines_);
        bool same = count_ > 0 && picture.width == last_.width && picture.height == last_.height &&
                    picture.pixels == last_.pixels && picture.colours == last_.colours;
        if (!same && !encode_png(picture, path, png_, error)) return fail(kept(error));
        if (!write_file(path, png_, error)) return fail(kept(error));
        if (!same) last_ = std::move(picture);
        ++count_;
        return true;
    }

    bool finish() override { return error().empty(); }

private:
    std::string path_of(long index) const {
        return (std::filesystem::path(folder_) / folder_frame_name(index)).string();
    }

    // The error, and what the folder keeps.
    std::string kept(const std::string& error) const {
        if (count_ == 0) return error;
        return error + " (" + folder_ + " keeps the " + std::to_string(count_) + " pictures written before, " +
               folder_frame_name(0) + " to " + folder_frame_name(count_ - 1) + ")";
    }

    std::string folder_;
    bool scanlines_;
    long count_ = 0;
    IndexedPicture last_;          // the last picture written
    std::vector<uint8_t> png_;     // its PNG file
};

}  // namespace

std::string folder_frame_name(long index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", index);
    return name;
}

std::unique_ptr<Recorder> make_folder_recorder(const std::string& folder, bool scanlines) {
    return std::make_unique<FolderRecorder>(folder, scanlines);
}

}  // namespace host
