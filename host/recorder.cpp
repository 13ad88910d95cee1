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

#include "host/image.h"
#include "host/pacing.h"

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

class FolderRecorder : public Recorder {
public:
    FolderRecorder(std::string folder, bool scanlines) : folder_(std::move(folder)), scanlines_(scanlines) {}

    bool start() override {
        AtomicFile probe((std::filesystem::path(folder_) / folder_frame_name(0)).string());
        std::string error;
        if (!can_create(probe, error)) return fail(error);
        return true;
    }

    bool add(const emu::Frame& frame) override {
        if (!error().empty()) return false;
        // Each picture at its own size: a file per refresh can show the mode as it was.
        std::string path = (std::filesystem::path(folder_) / folder_frame_name(count_)).string();
        std::string error;
        if (!write_png(path, frame_picture(frame, scanlines_), error)) return fail(error);
        ++count_;
        return true;
    }

    bool finish() override { return error().empty(); }

private:
    std::string folder_;
    bool scanlines_;
    long count_ = 0;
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

bool ffmpeg_on_path() {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/ffmpeg";
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

std::string describe_exit(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

class Mp4Recorder : public Recorder {
public:
    static constexpr int kMp4Scale = 2;

    Mp4Recorder(std::string path, bool scanlines) : target_(std::move(path)), scanlines_(scanlines) {}

    ~Mp4Recorder() override { stop_encoder(); }

    bool start() override {
        if (!ffmpeg_on_path()) return fail("ffmpeg not found on PATH (needed to record .mp4)");
        std::string error;
        if (!can_create(target_, error)) return fail(error);
        // A write to an encoder that has died must fail with EPIPE, not kill us.
        signal(SIGPIPE, SIG_IGN);
        return true;
    }

    bool add(const emu::Frame& frame) override {
        if (!error().empty()) return false;
        // Every pixel doubled: 4:2:0 keeps one colour sample per 2x2 block,
        // which is then exactly one of the show's pixels, so thin red letters
        // stay sharp. The text screen's 720x400 becomes 640x400 by leaving out
        // the 9th dot of each character, which is background for letters.
        emu::RgbImage picture = resize_nearest(frame_picture(frame, scanlines_), kMp4Scale * kRecordingWidth,
                                               kMp4Scale * recording_height(scanlines_));
        if (pipe_ < 0 && !start_encoder(picture.width, picture.height, frame.refresh_hz)) return false;
        return write_all(picture.rgb.data(), picture.rgb.size());
    }

    bool finish() override {
        if (!error().empty()) return false;
        if (pipe_ < 0) return fail(target_.final_path() + ": no picture to record");
        int status = stop_encoder();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return fail(target_.final_path() + ": ffmpeg failed (" + describe_exit(status) + ")");
        }
        if (!target_.commit()) return fail(target_.error());
        return true;
    }

private:
    bool start_encoder(int width, int height, double refresh_hz) {
        char size[32], rate[32];
        std::snprintf(size, sizeof size, "%dx%d", width, height);
        std::snprintf(rate, sizeof rate, "%.3f", refresh_hz > 0.0 ? refresh_hz : 70.086);
        std::vector<std::string> args = {
            "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", size, "-framerate", rate,
            "-i", "pipe:0",
            // Shown at the monitor's 4:3.
            "-vf", "setdar=4/3",
            "-c:v", "libx264", "-pix_fmt", "yuv420p", "-f", "mp4", target_.temp_path()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("cannot start ffmpeg: ") + std::strerror(errno));
        pid_t child = fork();
        if (child < 0) {
            close(fds[0]);
            close(fds[1]);
            return fail(std::string("cannot start ffmpeg: ") + std::strerror(errno));
        }
        if (child == 0) {
            dup2(fds[0], STDIN_FILENO);
            execvp("ffmpeg", argv.data());
            _exit(127);
        }
        close(fds[0]);
        pipe_ = fds[1];
        child_ = child;
        return true;
    }

    bool write_all(const uint8_t* data, size_t size) {
        while (size > 0) {
            ssize_t n = write(pipe_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                int error = errno;
                int status = stop_encoder();
                return fail(target_.final_path() + ": ffmpeg stopped taking pictures (" + std::strerror(error) +
                            ", " + describe_exit(status) + ")");
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    // Closes the pipe and waits for ffmpeg; returns its wait status.
    int stop_encoder() {
        if (pipe_ >= 0) {
            close(pipe_);
            pipe_ = -1;
        }
        int status = 0;
        if (child_ > 0) {
            while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
            }
            child_ = -1;
        }
        return status;
    }

    AtomicFile target_;
    bool scanlines_;
    int pipe_ = -1;
    pid_t child_ = -1;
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
