// The show without a window: as fast as the host allows, optionally recording
// every refresh or saving the one on screen at a given time.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/image.h"
#include "host/recorder.h"
#include "host/session.h"

namespace host {

namespace {

constexpr uint8_t kTextMode = 0x03;
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// Receives the refreshes of a headless run.
class HeadlessSink : public emu::FrameSink {
public:
    HeadlessSink(emu::Machine& machine, const Options& options, Recorder* recorder)
        : machine_(machine), options_(options), recorder_(recorder),
          progress_(recorder != nullptr && isatty(STDERR_FILENO)) {
        if (options.screenshot_at) screenshot_at_ = seconds_to_virtual(*options.screenshot_at);
    }

    void on_frame(const emu::Frame& frame) override {
        if (failed()) return;
        if (recorder_ && !recorder_->add(frame)) {
            error_ = recorder_->error();
            machine_.request_stop();
            return;
        }
        if (screenshot_at_ && !screenshot_done_ && frame.time >= *screenshot_at_) take_screenshot(frame);
        show_progress(frame);
    }

    // Ends the progress line, if one was shown.
    void end_progress() {
        if (progress_shown_) std::fputc('\n', stderr);
        progress_shown_ = false;
        progress_ = false;
    }

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    bool screenshot_done() const { return screenshot_done_; }

private:
    void take_screenshot(const emu::Frame& frame) {
        screenshot_done_ = true;
        std::string error;
        if (!write_png(options_.screenshot_path, frame_picture(frame, options_.scanlines), error)) {
            error_ = error;
            machine_.request_stop();
            return;
        }
        // Nothing more to wait for unless a recording is under way.
        if (!recorder_) machine_.request_stop();
    }

    void show_progress(const emu::Frame& frame) {
        if (!progress_) return;
        // The show has gone back to text mode: its banner follows on the terminal.
        if (machine_.bios_mode() == kTextMode) {
            end_progress();
            return;
        }
        auto now = std::chrono::steady_clock::now();
        if (progress_shown_ && now - last_progress_ < kProgressInterval) return;
        last_progress_ = now;
        progress_shown_ = true;
        std::fprintf(stderr, "\rscroller: recording %s: %.1f s of the show, %llu refreshes ",
                     options_.record_path.c_str(), virtual_to_seconds(frame.time),
                     static_cast<unsigned long long>(frame.number + 1));
        std::fflush(stderr);
    }

    emu::Machine& machine_;
    const Options& options_;
    Recorder* recorder_;
    bool progress_;
    bool progress_shown_ = false;
    std::chrono::steady_clock::time_point last_progress_{};
    std::optional<emu::Picoseconds> screenshot_at_;
    bool screenshot_done_ = false;
    std::string error_;
};

}  // namespace

int run_headless(const Options& options) {
    ShowSession session(options, true);

    std::unique_ptr<Recorder> recorder;
    if (options.record_kind != RecordKind::none) {
        recorder = make_recorder(options.record_kind, options.record_path, options.scanlines);
        if (!recorder->start()) {
            std::fprintf(stderr, "scroller: %s\n", recorder->error().c_str());
            return 1;
        }
    }

    std::optional<HeadlessSink> sink;
    if (recorder || options.screenshot_at) sink.emplace(session.machine(), options, recorder.get());
    ProgramResult result = session.run(sink ? &*sink : nullptr);
    if (sink) sink->end_progress();

    int status = ShowSession::exit_status(result);
    if (sink && sink->failed()) {
        std::fprintf(stderr, "scroller: %s\n", sink->error().c_str());
        status = 1;
    } else if (recorder && !recorder->finish()) {
        std::fprintf(stderr, "scroller: %s\n", recorder->error().c_str());
        status = 1;
    } else if (recorder) {
        std::fprintf(stderr, "scroller: recorded %s\n", options.record_path.c_str());
    }
    if (options.screenshot_at && !(sink && sink->failed())) {
        if (sink->screenshot_done()) {
            std::fprintf(stderr, "scroller: saved %s\n", options.screenshot_path.c_str());
        } else {
            std::fprintf(stderr, "scroller: no screenshot: the show ended at %.3f s, before %.3f s\n",
                         virtual_to_seconds(session.machine().now()), *options.screenshot_at);
            status = 1;
        }
    }
    if (options.stats) session.print_stats(stderr);
    return status;
}

}  // namespace host
