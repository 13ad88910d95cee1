#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "host/atomic_file.h"
#include "host/headless.h"
#include "host/image.h"
#include "host/inspector.h"
#include "host/program_info.h"
#include "host/recorder.h"
#include "host/session.h"
#include "host/trace_writer.h"

namespace host {

namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// Receives the refreshes of a headless run.
class HeadlessSink : public emu::FrameSink {
public:
    HeadlessSink(emu::Machine& machine, const Options& options, Recorder* recorder)
        : machine_(machine), options_(options), recorder_(recorder),
          progress_(recorder != nullptr && isatty(STDERR_FILENO)) {
        if (options.screenshot_at) screenshot_at_ = seconds_to_virtual(*options.screenshot_at);
        // The inspector's event view plots the last refresh's writes.
        if (options.inspector) {
            events_.emplace(machine);
            machine.add_trace_sink(&*events_);
        }
    }
    ~HeadlessSink() override {
        if (events_) machine_.remove_trace_sink(&*events_);
    }
    HeadlessSink(const HeadlessSink&) = delete;
    HeadlessSink& operator=(const HeadlessSink&) = delete;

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
        if (!progress_shown_) return;
        print_progress();
        std::fputc('\n', stderr);
        progress_shown_ = false;
    }

    bool shows_progress() const { return progress_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    bool screenshot_done() const { return screenshot_done_; }

private:
    void take_screenshot(const emu::Frame& frame) {
        screenshot_done_ = true;
        std::string error;
        const emu::RgbImage picture = options_.inspector ? inspector(frame) : frame_picture(frame, options_.scanlines);
        if (!write_png(options_.screenshot_path, picture, error)) {
            error_ = error;
            machine_.request_stop();
            return;
        }
        // Nothing more to wait for unless a recording is under way.
        if (!recorder_) machine_.request_stop();
    }

    emu::RgbImage inspector(const emu::Frame& frame) {
        events_->roll_to(machine_.beam_place(machine_.now()).frame);
        InspectorView view;
        view.frame = &frame;
        view.machine = &machine_;
        view.events = &events_->last();
        return inspector_picture(view);
    }

    void show_progress(const emu::Frame& frame) {
        if (!progress_) return;
        ++recorded_;
        last_time_ = frame.time;
        auto now = std::chrono::steady_clock::now();
        if (progress_shown_ && now - last_progress_ < kProgressInterval) return;
        last_progress_ = now;
        progress_shown_ = true;
        print_progress();
    }

    void print_progress() {
        std::fprintf(stderr, "\r%s: recording %s: %.1f s of virtual time, %llu refreshes ", program_info().name,
                     options_.record_path.c_str(), virtual_to_seconds(last_time_), recorded_);
        std::fflush(stderr);
    }

    emu::Machine& machine_;
    const Options& options_;
    Recorder* recorder_;
    bool progress_;
    bool progress_shown_ = false;
    unsigned long long recorded_ = 0;
    emu::Picoseconds last_time_ = 0;
    std::chrono::steady_clock::time_point last_progress_{};
    std::optional<emu::Picoseconds> screenshot_at_;
    bool screenshot_done_ = false;
    std::string error_;
    std::optional<emu::EventLog> events_;
};

// Ctrl+C, a TERM signal or a HUP (the terminal closed, the ssh session
// dropped) during a headless run stops the machine, as closing the window
// does: the show ends at once, the banner is printed and a recording is
// finished with the refreshes it holds, under its final name. Caught from the
// run's start to its end, so that a signal while a recording is being set up
// or finished waits for it too. A second signal ends the process the usual
// way, its temporary files removed first. A signal handler can reach only
// static state, hence the machine kept here for the run's duration.
class StopOnSignal {
public:
    StopOnSignal() {
        caught_ = 0;
        for (size_t i = 0; i < std::size(kSignals); ++i) catch_signal(kSignals[i], previous_[i]);
    }
    ~StopOnSignal() {
        target_.store(nullptr);
        for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
    }
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    // The machine a signal stops; stopped at once if one came already.
    void watch(emu::Machine* machine) {
        target_.store(machine);
        if (machine && caught_) machine->request_stop();
    }

    // The signal that came, or 0.
    static int caught() { return caught_; }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

    static void handle(int signal_number) {
        if (caught_) {
            remove_temp_files_now();
            signal(signal_number, SIG_DFL);
            raise(signal_number);
            return;
        }
        caught_ = signal_number;
        if (emu::Machine* machine = target_.load()) machine->request_stop();  // an atomic store
    }
    // A signal the shell told us to ignore (a background job's Ctrl+C, nohup's
    // HUP) stays ignored.
    static void catch_signal(int signal_number, struct sigaction& previous) {
        sigaction(signal_number, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) return;
        struct sigaction action {};
        action.sa_handler = &StopOnSignal::handle;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals) sigaddset(&action.sa_mask, other);
        sigaction(signal_number, &action, nullptr);
    }

    static inline std::atomic<emu::Machine*> target_{nullptr};
    static inline volatile std::sig_atomic_t caught_ = 0;
    struct sigaction previous_[std::size(kSignals)] {};
};

// After the program the PC goes on showing the text screen it left, with the
// banner: a recording keeps a few seconds of it, and a screenshot asked for a
// later time is taken of it (a recording then goes on until that time too).
void run_after_show(Session& session, const Options& options, HeadlessSink& sink, bool recording) {
    const emu::Picoseconds now = session.machine().now();
    const emu::Picoseconds refresh = seconds_to_virtual(0.1);  // more than one refresh
    emu::Picoseconds until = recording ? now + seconds_to_virtual(kRecordAfterShowSeconds) : now;
    emu::Picoseconds pictures_from = now;
    if (options.screenshot_at && !sink.screenshot_done()) {
        emu::Picoseconds at = seconds_to_virtual(*options.screenshot_at);
        until = std::max(until, at + refresh);
        // Without a recording, the time until then needs no pictures.
        if (!recording) pictures_from = at - refresh;
    }
    session.run_on(&sink, pictures_from, until,
                   [&] { return sink.failed() || (!recording && sink.screenshot_done()); });
}

// The exit status of a run that a signal interrupted, as shells report it:
// 128 plus the signal's number (130 for Ctrl+C, 129 for HUP, 143 for TERM).
constexpr int kSignalStatusBase = 128;

// Writes what the show printed while its output was held back.
void release_held_output(EmuRuntime& runtime) {
    const std::string& out = runtime.captured_stdout();
    const std::string& err = runtime.captured_stderr();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
}

// Finishes the recording and reports the files; returns the exit status.
// `interrupted`: the signal that stopped the run, or 0.
int finish_outputs(const Options& options, Session& session, Recorder* recorder, const HeadlessSink* sink,
                   int status, int interrupted) {
    if (sink && sink->failed()) {
        say("%s", sink->error().c_str());
        return 1;
    }
    if (recorder && !recorder->finish()) {
        say("%s", recorder->error().c_str());
        return 1;
    }
    if (recorder) say("recorded %s", options.record_path.c_str());
    if (sink && options.screenshot_at) {
        const double now = virtual_to_seconds(session.machine().now());
        if (!sink->screenshot_done()) {
            if (interrupted) {
                say("no screenshot: interrupted at %.1f s, before %.3f s", now, *options.screenshot_at);
            } else {
                say("no screenshot: the program ended at %.3f s, before %.3f s", now, *options.screenshot_at);
            }
            return 1;
        }
        say("saved %s", options.screenshot_path.c_str());
    }
    return status;
}

// The run once the signals are caught.
int run_headless_caught(const Options& options, StopOnSignal& stop_on_signal) {
    Session session(session_settings(options, true));
    if (options.screenshot_at) AtomicFile::remove_abandoned(options.screenshot_path);

    std::unique_ptr<Recorder> recorder;
    if (options.record_format) {
        recorder = options.record_format->make(options.record_path, options.scanlines);
        if (!recorder->start()) {
            say("%s", recorder->error().c_str());
            return 1;
        }
    }

    bool trace_failed = false;
    std::unique_ptr<TraceWriter> trace = start_trace(options.trace_path, session.machine(), trace_failed);
    if (trace_failed) return 1;

    std::optional<HeadlessSink> sink;
    if (recorder || options.screenshot_at) sink.emplace(session.machine(), options, recorder.get());
    // The progress line shares the terminal with the banner: the banner is held
    // back until the line is finished. (Headless, the show runs far faster than
    // real time, so the banner's pause could not be seen anyway.)
    bool hold_output = sink && sink->shows_progress();
    session.runtime().capture_output(hold_output);
    stop_on_signal.watch(&session.machine());
    ProgramResult result = session.run(sink ? &*sink : nullptr);
    if (sink && !result.stopped && !result.aborted) run_after_show(session, options, *sink, recorder != nullptr);
    stop_on_signal.watch(nullptr);
    const int interrupted = StopOnSignal::caught();
    if (sink) sink->end_progress();
    if (hold_output) release_held_output(session.runtime());
    if (interrupted) say("interrupted at %.1f s of virtual time", virtual_to_seconds(session.machine().now()));

    int status = finish_trace(trace.get(), Session::exit_status(result));
    status = finish_outputs(options, session, recorder.get(), sink ? &*sink : nullptr, status, interrupted);
    if (options.stats) session.print_stats(stderr, program_info().name);
    return status;
}

}  // namespace

int run_headless(const Options& options) {
    // A file that outgrows a size limit fails its write (EFBIG) like a full
    // disk, instead of ending the process with the temporary file left behind.
    signal(SIGXFSZ, SIG_IGN);
    StopOnSignal stop_on_signal;
    int status = run_headless_caught(options, stop_on_signal);
    // A run that a signal stopped says so in its status, whatever else failed.
    if (int signal_number = StopOnSignal::caught()) status = kSignalStatusBase + signal_number;
    return status;
}

}  // namespace host
