// Ctrl+C during a headless recording: the scroller program, run as a child
// process, stops the show cleanly, prints the banner, keeps what it recorded
// under the final name and exits with status 130.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// True once `dir` holds a file other than `except`: the recording's temporary file.
bool recording_started(const fs::path& dir, const std::string& except) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != except) return true;
    }
    return false;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HostSignal, InterruptedRecordingIsFinishedUnderItsFinalName) {
    const fs::path dir = fs::temp_directory_path() / ("host_signal_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path gif = dir / "show.gif";
    const fs::path out = dir / "stdout.txt";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        freopen(out.c_str(), "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(SCROLLER_BINARY, SCROLLER_BINARY, "--record", gif.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait for the temporary file, then let the show run a little before the interrupt.
    for (int i = 0; i < 3000 && !recording_started(dir, "stdout.txt"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(child, SIGINT), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal instead of stopping cleanly";
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(fs::exists(gif));
    EXPECT_GT(fs::file_size(gif), 0u);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2) << "a temporary file was left behind";
    EXPECT_NE(read_file(out).find("See you in ZIZORAVU"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
