#include "host/mp4_recorder.h"

#include <optional>
#include <vector>

#include "host/atomic_file.h"
#include "host/encoder.h"
#include "host/matroska.h"
#include "host/picture.h"
#include "host/yuv.h"

namespace host {

namespace {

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
        AtomicFile::remove_abandoned(target_.final_path());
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

std::unique_ptr<Recorder> make_mp4_recorder(const std::string& path, bool scanlines) {
    return std::make_unique<Mp4Recorder>(path, scanlines);
}

}  // namespace host
