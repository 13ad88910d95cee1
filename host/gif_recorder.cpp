#include "host/gif_recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "host/atomic_file.h"
#include "host/picture.h"

namespace host {

namespace {

int64_t rounded_centiseconds(emu::Picoseconds t) {
    if (t < 0) return -rounded_centiseconds(-t);
    return (t + kPicosecondsPerCentisecond / 2) / kPicosecondsPerCentisecond;
}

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
        AtomicFile::remove_abandoned(target_.final_path());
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
            resize_nearest(frame_indexed_picture(frame, scanlines_), kGifWidth, kGifHeight);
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

}  // namespace

int gif_delay_centiseconds(emu::Picoseconds from, emu::Picoseconds to) {
    return static_cast<int>(rounded_centiseconds(to) - rounded_centiseconds(from));
}

std::unique_ptr<Recorder> make_gif_recorder(const std::string& path, bool scanlines) {
    return std::make_unique<GifRecorder>(path, scanlines);
}

}  // namespace host
