#include "host/recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/encoder.h"
#include "host/image.h"
#include "host/matroska.h"
#include "host/pacing.h"
#include "host/yuv.h"

namespace host {

namespace {

// The length of one refresh, for the last picture of a recording.
emu::Picoseconds refresh_period(const emu::Frame& frame) {
    double hz = frame.refresh_hz > 0.0 ? frame.refresh_hz : 70.0;
    return static_cast<emu::Picoseconds>(static_cast<double>(emu::kPicosecondsPerSecond) / hz);
}

// Checks that a file can be created under the temporary name of `target`.
bool can_create(const AtomicFile& target, std::string& error) {
    std::FILE* probe = std::fopen(target.temp_path().c_str(), "wb");
    if (!probe) {
        error = file_error(target.final_path(), errno);
        return false;
    }
    std::fclose(probe);
    std::remove(target.temp_path().c_str());
    return true;
}

// --- A folder of PNG files, one per refresh -----------------------------------
//
// Indexed PNGs, each with the DAC of its refresh as colour map, at the
// refresh's own size: a file per refresh can show the mode as it was. A
// refresh identical to the one before (every second one while the letters
// scroll) is the same file again, without compressing it anew.
//
// The pictures are separate files, each complete when it appears under its
// name; when a write fails the recording stops there and the pictures
// written so far stay, as the message says.

class FolderRecorder : public Recorder {
public:
    FolderRecorder(std::string folder, bool scanlines) : folder_(std::move(folder)), scanlines_(scanlines) {}

    bool start() override {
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

// --- An animated GIF ------------------------------------------------------------
//
// Every picture carries its own 256-colour map, the DAC of its refresh, so the
// fades keep their exact colours. A refresh identical to the one before (the
// show changes its picture every second refresh) lengthens the delay of the
// picture before instead of adding one; a picture whose colour map is the same
// as its predecessor's is stored as the rectangle that changed.
//
// Browsers and most players show a delay under two hundredths of a second as a
// tenth, which would slow a fade (one refresh per step) down tenfold. A picture
// that would last under two hundredths is therefore left out and the next one
// shown in its time: the GIF keeps the show's pace and drops every other step
// of a fade.

class GifRecorder : public Recorder {
public:
    static constexpr int kMinimumDelay = 2;  // hundredths of a second

    GifRecorder(std::string path, bool scanlines) : target_(std::move(path)), scanlines_(scanlines) {}

    ~GifRecorder() override { close_file(); }

    bool start() override {
        // Opened here rather than by giflib, which would make it private to us.
        int fd = open(target_.temp_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return fail(file_error(target_.final_path(), errno));
        int error = 0;
        gif_ = EGifOpenFileHandle(fd, &error);
        if (!gif_) {
            close(fd);
            return fail(target_.final_path() + ": " + gif_error(error));
        }
        EGifSetGifVersion(gif_, true);
        return true;
    }

    bool add(const emu::Frame& frame) override {
        if (!error().empty() || !gif_) return false;
        IndexedPicture picture =
            resize_nearest(frame_indexed_picture(frame, scanlines_), kRecordingWidth, recording_height(scanlines_));
        if (!pending_ && !written_) {
            origin_ = frame.time;
            if (EGifPutScreenDesc(gif_, picture.width, picture.height, 8, 0, nullptr) == GIF_ERROR) {
                return fail_gif();
            }
        } else {
            if (picture.pixels == pending_->pixels && picture.colours == pending_->colours) {
                last_time_ = frame.time;
                last_period_ = refresh_period(frame);
                return true;
            }
            if (gif_delay_centiseconds(pending_start_ - origin_, frame.time - origin_) < kMinimumDelay) {
                // Too short to be shown as it is: the next picture takes its place and its time.
                pending_ = std::move(picture);
                last_time_ = frame.time;
                last_period_ = refresh_period(frame);
                return true;
            }
            if (!write_pending(frame.time)) return false;
        }
        pending_ = std::move(picture);
        pending_start_ = frame.time;
        last_time_ = frame.time;
        last_period_ = refresh_period(frame);
        return true;
    }

    bool finish() override {
        if (!error().empty() || !gif_) return false;
        if (!pending_) return fail(target_.final_path() + ": no picture to record");
        if (!write_pending(last_time_ + last_period_)) return false;
        int error = 0;
        int result = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (result == GIF_ERROR) return fail(target_.final_path() + ": " + gif_error(error));
        if (!target_.commit()) return fail(target_.error());
        return true;
    }

private:
    static std::string gif_error(int code) {
        const char* text = GifErrorString(code);
        return text ? text : "GIF write failed";
    }

    bool fail_gif() {
        int code = gif_ ? gif_->Error : 0;
        if (code == E_GIF_ERR_WRITE_FAILED && errno != 0) return fail(file_error(target_.final_path(), errno));
        return fail(target_.final_path() + ": " + gif_error(code));
    }

    void close_file() {
        if (gif_) {
            int error = 0;
            EGifCloseFile(gif_, &error);
            gif_ = nullptr;
        }
    }

    struct Rect {
        int left, top, width, height;
    };

    // The part of the pending picture that differs from the one written before
    // it, when both share a colour map; else the whole picture.
    Rect changed_rect() const {
        const IndexedPicture& now = *pending_;
        Rect whole{0, 0, now.width, now.height};
        if (!written_ || written_->colours != now.colours) return whole;
        int top = now.height, bottom = -1, left = now.width, right = -1;
        for (int y = 0; y < now.height; ++y) {
            const uint8_t* a = &now.pixels[static_cast<size_t>(y) * now.width];
            const uint8_t* b = &written_->pixels[static_cast<size_t>(y) * now.width];
            for (int x = 0; x < now.width; ++x) {
                if (a[x] == b[x]) continue;
                top = std::min(top, y);
                bottom = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (bottom < 0) return Rect{0, 0, 1, 1};  // same picture: one pixel carries the delay
        return Rect{left, top, right - left + 1, bottom - top + 1};
    }

    bool write_pending(emu::Picoseconds end) {
        const IndexedPicture& picture = *pending_;
        int delay = gif_delay_centiseconds(pending_start_ - origin_, end - origin_);
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = std::clamp(delay, 0, 0xFFFF);
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        size_t length = EGifGCBToExtension(&control, extension);
        if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR) {
            return fail_gif();
        }

        GifColorType colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i] = GifColorType{picture.colours[i * 3], picture.colours[i * 3 + 1], picture.colours[i * 3 + 2]};
        }
        ColorMapObject* map = GifMakeMapObject(256, colours);
        if (!map) return fail(target_.final_path() + ": out of memory");
        Rect r = changed_rect();
        int result = EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, map);
        GifFreeMapObject(map);
        if (result == GIF_ERROR) return fail_gif();
        for (int y = r.top; y < r.top + r.height; ++y) {
            auto* row = const_cast<GifPixelType*>(&picture.pixels[static_cast<size_t>(y) * picture.width + r.left]);
            if (EGifPutLine(gif_, row, r.width) == GIF_ERROR) return fail_gif();
        }
        written_ = std::move(pending_);
        pending_.reset();
        return true;
    }

    AtomicFile target_;
    bool scanlines_;
    GifFileType* gif_ = nullptr;
    std::optional<IndexedPicture> pending_;   // not yet written: its delay is not known
    std::optional<IndexedPicture> written_;   // the last picture written
    emu::Picoseconds origin_ = 0;
    emu::Picoseconds pending_start_ = 0;
    emu::Picoseconds last_time_ = 0;
    emu::Picoseconds last_period_ = 0;
};

// --- H.264 through the ffmpeg program -----------------------------------------
//
// The show changes its picture on nearly every refresh while the letters
// scroll, and not at all while it waits; only a picture that differs from the
// one before goes to the encoder, with the time at which it appears (variable
// frame rate), and only its changed rows are converted anew. The last picture is sent once more at the end of the recording,
// so that it lasts as long as it was shown.
//
// Every pixel is doubled: 4:2:0 keeps one colour sample per 2x2 block, which
// is then exactly one of the show's pixels, so thin red letters stay sharp.
// The text screen's 720x400 becomes 640x400 by leaving out the 9th dot of each
// character, which is background for letters.

class Mp4Recorder : public Recorder {
public:
    static constexpr int kMp4Scale = 2;

    Mp4Recorder(std::string path, bool scanlines) : target_(std::move(path)), scanlines_(scanlines) {}

    bool start() override {
        if (!ffmpeg_on_path()) return fail("ffmpeg not found on PATH (needed to record .mp4)");
        std::string error;
        if (!can_create(target_, error)) return fail(error);
        return true;
    }

    bool add(const emu::Frame& frame) override {
        if (!error().empty()) return false;
        // Identical refreshes are found on the pictures as the show made them.
        emu::RgbImage shown = frame_picture(frame, scanlines_);
        last_end_ = frame.time + refresh_period(frame);
        if (!encoder_) {
            origin_ = frame.time;
            if (!start_encoder(kMp4Scale * kRecordingWidth, kMp4Scale * recording_height(scanlines_))) return false;
        } else if (shown.width == last_shown_.width && shown.height == last_shown_.height &&
                   shown.rgb == last_shown_.rgb) {
            return true;
        }
        update_i420(shown, last_shown_, kMp4Scale * kRecordingWidth, kMp4Scale * recording_height(scanlines_), last_);
        last_shown_ = std::move(shown);
        return send(last_, frame.time);
    }

    bool finish() override {
        if (!error().empty()) return false;
        if (!encoder_) return fail(target_.final_path() + ": no picture to record");
        if (!send(last_, last_end_) || !encoder_->finish()) return fail(encoder_->error());
        if (!target_.commit()) return fail(target_.error());
        return true;
    }

private:
    // Pictures at the recording's size, already in the encoder's own form, so
    // that ffmpeg converts nothing.
    static constexpr char kPixelLayout[4] = {'I', '4', '2', '0'};

    // x264's fastest analysis with what pays on these pictures turned back on.
    // The show makes a picture a refresh, most of it unchanged and the rest
    // letters moving a few pixels; the beam catches the line half drawn on
    // one refresh and half erased on the next:
    // - B pictures (with x264's choice of where) and the macroblock tree over
    //   ten pictures ahead: pictures that come back every second refresh and
    //   the still backdrop then cost very few bits;
    // - three reference pictures, chosen per 8x8 block: a picture like the
    //   one two refreshes before finds it;
    // - CABAC: a tenth smaller for little time;
    // - 8x8 motion partitions: a letter's edge seldom falls on a 16x16 block.
    // Left off: sub-pixel motion (the letters move in whole pixels, and each
    // is doubled), deblocking (it softens the letters' edges), adaptive
    // quantisation (it spends bits on texture the pictures do not have). A key
    // picture about every 15 s rather than every 250 pictures.
    // Compared with the encoder's default settings, on these pictures: 40% of
    // the time for a file 1-2% larger that is closer to the pictures.
    static constexpr const char* kX264Settings =
        "cabac=1:bframes=3:b-adapt=1:mbtree=1:rc-lookahead=10:ref=3:mixed-refs=1:partitions=p8x8,b8x8:"
        "no-deblock=1:aq-mode=0:keyint=500";

    bool start_encoder(int width, int height) {
        stream_.emplace(width, height, kPixelLayout);
        encoder_.emplace(target_.temp_path(), target_.final_path());
        if (!encoder_->start(encoder_arguments())) return fail(encoder_->error());
        std::vector<uint8_t> header = stream_->header();
        if (!encoder_->write(header.data(), header.size())) return fail(encoder_->error());
        return true;
    }

    std::vector<std::string> encoder_arguments() const {
        return {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "matroska", "-i", "pipe:0",
                // Shown at the monitor's 4:3; the pictures come in BT.601
                // studio range, which the file says.
                "-vf", "setdar=4/3", "-colorspace", "smpte170m", "-color_range", "tv",
                "-c:v", "libx264", "-preset", "ultrafast", "-x264-params", kX264Settings,
                // Each picture keeps its own time: no pictures repeated or dropped.
                "-fps_mode", "passthrough", "-enc_time_base", "-1", "-video_track_timescale", "10000",
                "-f", "mp4", target_.temp_path()};
    }

    bool send(const std::vector<uint8_t>& picture, emu::Picoseconds time) {
        std::vector<uint8_t> framing = stream_->picture_framing((time - origin_) / 1000, picture.size());
        if (!encoder_->write(framing.data(), framing.size()) || !encoder_->write(picture.data(), picture.size())) {
            return fail(encoder_->error());
        }
        return true;
    }

    AtomicFile target_;
    bool scanlines_;
    std::optional<MatroskaStream> stream_;
    std::optional<EncoderProcess> encoder_;
    emu::RgbImage last_shown_;           // the last distinct picture, as the show made it
    std::vector<uint8_t> last_;          // the last picture sent, as I420
    emu::Picoseconds origin_ = 0;        // the time of the first refresh
    emu::Picoseconds last_end_ = 0;      // when the last refresh recorded ends
};

}  // namespace

std::string folder_frame_name(long index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06ld.png", index);
    return name;
}

std::unique_ptr<Recorder> make_recorder(RecordKind kind, const std::string& path, bool scanlines) {
    switch (kind) {
    case RecordKind::mp4: return std::make_unique<Mp4Recorder>(path, scanlines);
    case RecordKind::gif: return std::make_unique<GifRecorder>(path, scanlines);
    case RecordKind::folder: return std::make_unique<FolderRecorder>(path, scanlines);
    case RecordKind::none: break;
    }
    return nullptr;
}

}  // namespace host
