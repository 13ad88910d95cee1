// Ctrl+C or a TERM signal during a headless recording: the scroller program,
// run as a child process, stops the show cleanly, prints the banner, keeps
// what it recorded under the final name and exits with 128 plus the signal's
// number. A terminal sends Ctrl+C to the whole process group, so the signal
// also goes to the group, where the video encoder must not receive it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/media_probe.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using host_test::read_file;

// True once `dir` holds a file other than `except`: the recording's temporary file.
bool recording_started(const fs::path& dir, const std::string& except) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != except) return true;
    }
    return false;
}

int count_files(const fs::path& dir) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    return files;
}

using host_test::decoded_pictures;
bool have_ffmpeg() { return host_test::have_ffmpeg_and_ffprobe(); }

// A recording interrupted by `signal_number`, sent to the program alone or to
// its process group (the program leads a group of its own, as a shell's job does).
class HostSignal : public testing::Test {
protected:

    struct Outcome {
        int wait_status = 0;
        std::string out;
    };

    // The show ends within a second or two of the signal; a minute is a
    // limit that only a program that does not stop reaches.
    static constexpr auto kEndLimit = std::chrono::seconds(60);

    Outcome interrupt(const std::string& file, int signal_number, bool to_group) {
        const fs::path recording = dir_ / file;
        const fs::path out = dir_ / "stdout.txt";
        host_test::ChildProcess child([&] {
            setpgid(0, 0);
            std::freopen(out.c_str(), "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execl(SCROLLER_BINARY, SCROLLER_BINARY, "--record", recording.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
        Outcome outcome;
        if (!child.started()) {
            ADD_FAILURE() << "could not start the program";
            return outcome;
        }
        setpgid(child.pid(), child.pid());
        // Wait for the temporary file, then let the show run a little before the
        // signal. How many pictures that little is depends on how busy the
        // machine is (a sanitizer build on a loaded machine makes a handful),
        // so the checks below ask for a playable file, not for a number.
        for (int i = 0; i < 3000 && !recording_started(dir_, "stdout.txt"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_EQ(to_group ? killpg(child.pid(), signal_number) : kill(child.pid(), signal_number), 0);
        if (!child.wait_for(kEndLimit)) {
            ADD_FAILURE() << "the program did not end within 60 s of the signal";
            killpg(child.pid(), SIGKILL);
            child.kill_now();
        }
        outcome.wait_status = child.status();
        outcome.out = read_file(out);
        return outcome;
    }

    host_test::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

TEST_F(HostSignal, InterruptedRecordingIsFinishedUnderItsFinalName) {
    const fs::path gif = dir_ / "show.gif";
    Outcome outcome = interrupt("show.gif", SIGINT, false);

    ASSERT_TRUE(WIFEXITED(outcome.wait_status)) << "ended by a signal instead of stopping cleanly";
    EXPECT_EQ(WEXITSTATUS(outcome.wait_status), 130);
    EXPECT_TRUE(fs::exists(gif));
    EXPECT_GT(fs::file_size(gif), 0u);
    EXPECT_EQ(count_files(dir_), 2) << "a temporary file was left behind";
    EXPECT_NE(outcome.out.find("See you in ZIZORAVU"), std::string::npos);
}

// As from a terminal or a session's end: the signal reaches the whole group.
// The video keeps the pictures recorded so far and plays.
TEST_F(HostSignal, SignalToTheProcessGroupKeepsAPlayableRecording) {
    struct Case {
        const char* file;
        int signal_number;
        int status;
    };
    const Case cases[] = {
        {"show.mp4", SIGINT, 130},
        {"show.mp4", SIGTERM, 143},
        {"show.gif", SIGTERM, 143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + strsignal(c.signal_number));
        if (std::string(c.file).ends_with(".mp4") && !have_ffmpeg()) continue;
        Outcome outcome = interrupt(c.file, c.signal_number, true);
        ASSERT_TRUE(WIFEXITED(outcome.wait_status)) << "ended by a signal instead of stopping cleanly";
        EXPECT_EQ(WEXITSTATUS(outcome.wait_status), c.status);
        EXPECT_NE(outcome.out.find("See you in ZIZORAVU"), std::string::npos);
        ASSERT_TRUE(fs::exists(dir_ / c.file));
        EXPECT_EQ(count_files(dir_), 2) << "a temporary file was left behind";
        if (std::string(c.file).ends_with(".mp4")) {
            EXPECT_GE(decoded_pictures(dir_ / c.file), 1) << "the recording does not play";
        }
        fs::remove(dir_ / c.file);
    }
}

}  // namespace
