// Every way a user ends a headless run early, in each phase and for each kind
// of output: Ctrl+C (INT), TERM, a closed terminal (HUP), each sent to the
// program's process group as a terminal sends it, and a reader of standard
// output that goes away. The program, run as a child process, must end with
// the status that says why, say in one line what it could not make, leave
// every file it made complete (a video that plays, a GIF with its end, whole
// PNG pictures) under its final name, and no temporary file.
//
// Phases: "show", the show's script without end (no key); "text screen", the
// text screen after the show, where the run waits for a screenshot at the end
// of the clock's range (and records all the while).
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/media_probe.h"
#include "tests/support/read_file.h"
#include "tests/support/read_png.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using host_test::ChildProcess;
using host_test::read_file;

enum class Phase { show, text_screen };
enum class Output { headless, mp4, gif, folder };
// How the run ends: a signal's number, or kReaderGone.
constexpr int kReaderGone = 0;

constexpr char kBanner[] = "See you in ZIZORAVU";
// A screenshot never reached: the run waits on the text screen for it.
constexpr char kNever[] = "9000000";

// Each step of the test has a limit that only a program that hangs reaches.
constexpr auto kStepLimit = std::chrono::seconds(60);
constexpr auto kPoll = std::chrono::milliseconds(10);

using host_test::decoded_pictures;
bool have_ffmpeg() { return host_test::have_ffmpeg_and_ffprobe(); }

// The pictures of a whole GIF file (with its end marker), or -1.
int gif_pictures(const fs::path& file) {
    const std::string bytes = read_file(file);
    if (bytes.empty() || bytes.back() != ';') return -1;  // the trailer
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif) return -1;
    int pictures = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
    DGifCloseFile(gif, &error);
    return pictures;
}

// True once the program has its own handler for SIGINT, which a headless
// run sets before anything else: a signal is then heard, not fatal.
bool catches_interrupt(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (SIGINT - 1)) & 1;
    }
    return false;
}

template <typename Condition>
bool wait_until(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

std::vector<std::string> hidden_files(const fs::path& dir) {
    std::vector<std::string> hidden;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().filename().string().rfind('.', 0) == 0) hidden.push_back(entry.path().string());
    }
    return hidden;
}

int lines_of(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

using Case = std::tuple<Phase, Output, int>;

class HostEndingSlow : public testing::TestWithParam<Case> {
protected:
    Phase phase() const { return std::get<0>(GetParam()); }
    Output output() const { return std::get<1>(GetParam()); }
    int ending() const { return std::get<2>(GetParam()); }

    std::string recording() const {
        switch (output()) {
        case Output::mp4: return folder_.file("show.mp4");
        case Output::gif: return folder_.file("show.gif");
        case Output::folder: return folder_.file("frames");
        case Output::headless: break;
        }
        return {};
    }

    std::vector<std::string> arguments() const {
        std::vector<std::string> args = {SCROLLER_BINARY, "--machine", "fast"};
        if (output() == Output::headless) {
            args.push_back("--headless");
        } else {
            args.insert(args.end(), {"--record", recording()});
        }
        if (phase() == Phase::show) {
            // Without a key the script plays for ever; with a reader gone the
            // show ends by itself, its banner written to nobody.
            args.insert(args.end(), {"--key-at", ending() == kReaderGone ? "0" : kNever});
        } else if (ending() != kReaderGone) {
            args.insert(args.end(), {"--key-at", "0", "--screenshot", screenshot(), "--at", kNever});
        } else {
            // A recording goes on three seconds on the text screen; a run
            // without one there for a screenshot.
            args.insert(args.end(), {"--key-at", "0"});
            if (output() == Output::headless) args.insert(args.end(), {"--screenshot", screenshot(), "--at", "25"});
        }
        return args;
    }

    std::string screenshot() const { return folder_.file("shot.png"); }

    // Starts the program with standard output to a file or, for a reader that
    // goes away, to a pipe; returns its wait status.
    int run() {
        if (output() == Output::folder) fs::create_directories(recording());
        const std::vector<std::string> args = arguments();
        int pipe_ends[2] = {-1, -1};
        if (ending() == kReaderGone && pipe(pipe_ends) != 0) {
            ADD_FAILURE() << "no pipe";
            return -1;
        }
        const std::string out = folder_.file("stdout.txt"), err = folder_.file("stderr.txt");
        ChildProcess child([&] {
            setpgid(0, 0);  // a group of its own, as a shell's job
            if (ending() == kReaderGone) {
                dup2(pipe_ends[1], STDOUT_FILENO);
                close(pipe_ends[0]);
                close(pipe_ends[1]);
            } else {
                std::freopen(out.c_str(), "w", stdout);
            }
            std::freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            return 127;
        });
        if (!child.started()) {
            ADD_FAILURE() << "could not start the program";
            return -1;
        }
        setpgid(child.pid(), child.pid());
        if (ending() == kReaderGone) {
            close(pipe_ends[1]);
            end_reading(pipe_ends[0]);
        } else {
            signal_in_phase(child.pid(), out);
        }
        if (!child.wait_for(kStepLimit)) {
            ADD_FAILURE() << "the program did not end";
            killpg(child.pid(), SIGKILL);
            child.kill_now();
        }
        said_ = read_file(err);
        printed_ = ending() == kReaderGone ? read_ : read_file(out);
        return child.status();
    }

    // The reader goes away at once (`| true`) or after the banner.
    void end_reading(int read_end) {
        if (phase() == Phase::text_screen) {
            char buffer[256];
            while (read_.find(kBanner) == std::string::npos) {
                ssize_t n = read(read_end, buffer, sizeof buffer);
                if (n <= 0) break;
                read_.append(buffer, static_cast<size_t>(n));
            }
        }
        close(read_end);
    }

    void signal_in_phase(pid_t pid, const std::string& out) {
        ASSERT_TRUE(wait_until([&] { return catches_interrupt(pid); })) << "the program never caught SIGINT";
        if (phase() == Phase::text_screen) {
            // The banner is written when the show ends.
            ASSERT_TRUE(wait_until([&] { return read_file(out).find(kBanner) != std::string::npos; }))
                << "the show never ended";
        } else if (output() != Output::headless) {
            // A picture recorded, then a little more of the show.
            ASSERT_TRUE(wait_until([&] {
                return output() == Output::folder ? fs::exists(fs::path(recording()) / "frame-000000.png")
                                                  : !hidden_files(folder_.path()).empty();
            })) << "the recording never started";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(killpg(pid, ending()), 0);
    }

    void expect_recording_complete() {
        const fs::path file = recording();
        switch (output()) {
        case Output::mp4: EXPECT_GT(decoded_pictures(file), 0) << "the video does not play"; break;
        case Output::gif: EXPECT_GT(gif_pictures(file), 0) << "the GIF is not whole"; break;
        case Output::folder: {
            long pictures = 0;
            for (const auto& entry : fs::directory_iterator(file)) {
                ++pictures;
                EXPECT_GT(host_test::read_png(entry.path()).width, 0) << entry.path();
            }
            EXPECT_GT(pictures, 0);
            break;
        }
        case Output::headless: break;
        }
        if (output() != Output::headless) {
            EXPECT_NE(said_.find("recorded " + recording() + "\n"), std::string::npos) << said_;
        }
    }

    host_test::TempFolder folder_;
    std::string said_;     // on standard error
    std::string printed_;  // on standard output
    std::string read_;     // what the reader read before it went away
};

TEST_P(HostEndingSlow, EndsWithItsStatusAMessageAndWholeFiles) {
    if (output() == Output::mp4 && !have_ffmpeg()) GTEST_SKIP() << "no ffmpeg";
    const int wait_status = run();
    ASSERT_TRUE(WIFEXITED(wait_status)) << host_test::describe_wait_status(wait_status) << "\n" << said_;
    const int status = WEXITSTATUS(wait_status);

    if (ending() == kReaderGone) {
        if (phase() == Phase::show) {
            // The banner could not be written: one line says so.
            EXPECT_EQ(status, 1) << said_;
            EXPECT_NE(said_.find("scroller: standard output: "), std::string::npos) << said_;
            EXPECT_NE(said_.find("the program's output is lost\n"), std::string::npos) << said_;
        } else {
            // Nothing is written after the banner: the reader took it all.
            EXPECT_EQ(status, 0) << said_;
            if (output() == Output::headless) {
                EXPECT_NE(said_.find("scroller: saved " + screenshot() + "\n"), std::string::npos) << said_;
            }
        }
    } else {
        EXPECT_EQ(status, 128 + ending()) << said_;
        EXPECT_NE(said_.find("scroller: interrupted at "), std::string::npos) << said_;
        EXPECT_NE(printed_.find(kBanner), std::string::npos) << printed_;
        if (phase() == Phase::text_screen) {
            EXPECT_NE(said_.find("scroller: no screenshot: interrupted at "), std::string::npos) << said_;
            EXPECT_NE(said_.find(std::string(", before ") + kNever + ".000 s\n"), std::string::npos) << said_;
            EXPECT_FALSE(fs::exists(screenshot()));
        }
    }
    // One line for each thing said: the interruption, the recording, the
    // screenshot, the banner lost.
    EXPECT_LE(lines_of(said_), 3) << said_;
    expect_recording_complete();
    EXPECT_TRUE(hidden_files(folder_.path()).empty()) << testing::PrintToString(hidden_files(folder_.path()));
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    const char* phases[] = {"Show", "TextScreen"};
    const char* outputs[] = {"Headless", "Mp4", "Gif", "Folder"};
    const int ending = std::get<2>(info.param);
    const std::string how = ending == SIGINT    ? "Int"
                            : ending == SIGTERM ? "Term"
                            : ending == SIGHUP  ? "Hup"
                                                : "ReaderGone";
    return std::string(phases[static_cast<int>(std::get<0>(info.param))]) +
           outputs[static_cast<int>(std::get<1>(info.param))] + how;
}

INSTANTIATE_TEST_SUITE_P(HostEndings, HostEndingSlow,
                         testing::Combine(testing::Values(Phase::show, Phase::text_screen),
                                          testing::Values(Output::headless, Output::mp4, Output::gif,
                                                          Output::folder),
                                          testing::Values(SIGINT, SIGTERM, SIGHUP, kReaderGone)),
                         case_name);

}  // namespace

namespace {

// A process id that no process has: a child's, once reaped.
pid_t gone_process() {
    ChildProcess child([] { return 0; });
    child.wait_for(kStepLimit);
    return child.pid();
}

// Runs the program with `args` in a group of its own, output thrown away;
// `signal_number` (0: none) is sent to the group once `ready` holds.
int run_program(const std::vector<std::string>& args, int signal_number, const std::function<bool()>& ready) {
    ChildProcess child([&] {
        setpgid(0, 0);
        const rlimit no_core{0, 0};  // QUIT would leave a core file
        setrlimit(RLIMIT_CORE, &no_core);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        return 127;
    });
    setpgid(child.pid(), child.pid());
    if (signal_number) {
        EXPECT_TRUE(wait_until(ready));
        killpg(child.pid(), signal_number);
    }
    if (!child.wait_for(kStepLimit)) {
        ADD_FAILURE() << "the program did not end";
        killpg(child.pid(), SIGKILL);
        child.kill_now();
    }
    return child.status();
}

// Signals the program does not stop on still end it as they would, with its
// temporary files removed first.
TEST(HostEnding, OtherFatalSignalsLeaveNoTemporaryFile) {
    for (int signal_number : {SIGQUIT, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(strsignal(signal_number));
        host_test::TempFolder folder;
        const int status = run_program({SCROLLER_BINARY, "--record", folder.file("show.gif"), "--key-at", kNever},
                                       signal_number, [&] { return !hidden_files(folder.path()).empty(); });
        ASSERT_TRUE(WIFSIGNALED(status)) << host_test::describe_wait_status(status);
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(folder.names(), std::vector<std::string>{});
    }
}

// What a run killed outright (SIGKILL) leaves is hidden, and the next
// recording to the same file or folder removes it; a temporary file of a
// process still alive is not touched.
TEST(HostEnding, TemporaryFilesOfKilledRunsAreRemovedByTheNext) {
    host_test::TempFolder folder;
    const std::string gone = std::to_string(gone_process());
    const std::string alive = std::to_string(getpid());
    fs::create_directories(folder.path() / "frames");
    for (const std::string& name : {".show.gif.part" + gone, ".show.gif.part" + alive, ".other.gif.part" + gone,
                                   "frames/.frame-000007.png.part" + gone, "frames/.notes.txt.part" + gone}) {
        std::ofstream(folder.path() / name) << "left";
    }
    for (const char* target : {"show.gif", "frames"}) {
        SCOPED_TRACE(target);
        const int status =
            run_program({SCROLLER_BINARY, "--record", folder.file(target), "--key-at", "0", "--length", "0.2"}, 0, {});
        ASSERT_TRUE(WIFEXITED(status)) << host_test::describe_wait_status(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{".other.gif.part" + gone, ".show.gif.part" + alive, "frames",
                                                        "show.gif"}));
    EXPECT_TRUE(fs::exists(folder.path() / "frames" / (".notes.txt.part" + gone)));
    EXPECT_FALSE(fs::exists(folder.path() / "frames" / (".frame-000007.png.part" + gone)));
}

}  // namespace
