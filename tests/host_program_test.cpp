// The scroller program end to end, headless: exit statuses and messages, the
// key that ends the show, the banner on standard output, screenshots.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "host/headless.h"
#include "host/options.h"
#include "host/program.h"
#include "host/session.h"
#include "show/assets/assets.h"
#include "tests/support/read_file.h"
#include "tests/support/read_png.h"
#include "tests/support/show_layout.h"
#include "tests/support/temp_folder.h"

namespace {

using host_test::DecodedPng;
using host_test::read_file;
using host_test::read_png;

namespace fs = std::filesystem;

struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

ProgramRun run(const std::vector<std::string>& args) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = host::runner_main(args);
    std::fflush(stdout);
    ProgramRun r{status, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return r;
}

struct Stats {
    unsigned long long refreshes = 0;
    bool scanned_out = false;  // pictures were made of them
    double virtual_seconds = -1;
};

// The --stats line among the messages on stderr: "scroller: N refreshes
// <what was done>, S s virtual, ...".
Stats stats_of(const std::string& err) {
    Stats s;
    auto end = err.find(" s virtual");
    if (end == std::string::npos) return s;
    auto line = err.rfind("scroller: ", end);
    auto number = err.rfind(", ", end);
    if (line == std::string::npos || number == std::string::npos) return s;
    std::sscanf(err.c_str() + line, "scroller: %llu refreshes", &s.refreshes);
    std::sscanf(err.c_str() + number, ", %lf", &s.virtual_seconds);
    s.scanned_out = err.substr(line, number - line).find("scanned out") != std::string::npos;
    return s;
}

// Keeps an environment variable unset for a test's duration.
class UnsetEnv {
public:
    explicit UnsetEnv(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) old_ = v;
        unsetenv(name);
    }
    ~UnsetEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(HostProgram, BadCommandLinesExitWithStatusTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"}, {"--key-at", "x"}, {"--length", "-2"}, {"--length"},
        {"--machine", "no-such-machine"}, {"--record", "show.webm"}, {"--screenshot", "a.bmp", "--at", "1"},
        {"--key-at", "1e10"}, {"--screenshot", "s.png", "--at", "1e10", "--key-at", "0"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        ProgramRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.rfind("scroller: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST(HostProgram, HelpGoesToStandardOutput) {
    ProgramRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--record"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
}

// Standard output that cannot be written (a full disk): the banner or the
// help is lost, so the program says so and fails, like any failed write.
TEST(HostProgram, AFailedWriteOfStandardOutputIsAFailure) {
    host_test::TempFolder temp;
    const std::string err = temp.file("err.txt");
    for (const char* args : {"--help", "--headless --key-at 0"}) {
        SCOPED_TRACE(args);
        std::string command = std::string(SCROLLER_BINARY) + " " + args + " >/dev/full 2>" + err;
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::string message = read_file(err);
        EXPECT_EQ(message.rfind("scroller: standard output: ", 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    }
}

// The end of the clock's range is a time like any other: a key that far off is
// never pressed, and nothing overflows on the way (the sanitizer build checks).
TEST(HostProgram, TimesAtTheEndOfTheClocksRangeAreNeverReached) {
    ProgramRun r = run({"--headless", "--key-at", "9000000", "--length", "0.5", "--stats"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NEAR(stats_of(r.err).virtual_seconds, 0.5, 0.2) << r.err;
    r = run({"--headless", "--key-at", "0", "--length", "9000000", "--stats"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(stats_of(r.err).virtual_seconds, 5.0) << r.err;
    host_test::TempFolder temp;
    const std::string shot = temp.file("never.png");
    r = run({"--screenshot", shot, "--at", "9000000", "--length", "0.5"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("no screenshot"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(shot));
}

TEST(HostProgram, WithoutADisplayTheWindowIsRefusedNamingTheAlternatives) {
    UnsetEnv display("DISPLAY"), wayland("WAYLAND_DISPLAY");
    ProgramRun r = run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--record"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// A key waiting from the start lets every page show one frame: the show fades
// in, runs 13 frames, fades out and prints its banner within a few seconds.
TEST(HostProgram, AKeyAtTheStartEndsTheShowAfterOneFramePerPage) {
    ProgramRun r = run({"--headless", "--key-at", "0", "--stats"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ZOREZEZI RUZUZ ORID"), std::string::npos) << r.out;
    Stats stats = stats_of(r.err);
    EXPECT_GT(stats.refreshes, 13u * 2) << r.err;
    // Nothing asked for pictures: the statistics must not read as those of a scanned-out run.
    EXPECT_FALSE(stats.scanned_out) << r.err;
    EXPECT_GT(stats.virtual_seconds, 0.0) << r.err;
    EXPECT_LT(stats.virtual_seconds, 5.0) << r.err;
}

// Headless, the key goes in during the script's last page: the show ends
// within a few seconds of it, having played the script once, not twice.
TEST(HostProgram, HeadlessPlaysTheScriptOnceAndEnds) {
    ProgramRun r = run({"--headless", "--stats"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ZOREZEZI RUZUZ ORID"), std::string::npos) << r.out;
    ASSERT_TRUE(host::default_key_seconds());
    double key = *host::default_key_seconds();
    EXPECT_GT(stats_of(r.err).virtual_seconds, key) << r.err;
    EXPECT_LT(stats_of(r.err).virtual_seconds, key + 10.0) << r.err;
}

// On every machine the default key goes inside the script's last page at that
// machine's pace (a slow one takes longer over each page), a few seconds clear
// of either end: every page is played once, none cut short. The pages' spans
// are read from the keystroke checks of a run without a key, one a frame.
TEST(HostProgram, TheDefaultKeyFallsInsideTheLastPageOnEveryMachine) {
    constexpr double kMargin = 3.0;
    size_t before_last = 0;
    for (int i = 0; i < kScriptPageCount - 1; ++i) before_last += script_pages[i].page_end - script_pages[i].scroll_start;
    const ScriptPage& last = script_pages[kScriptPageCount - 1];
    const size_t last_checks = last.page_end - last.scroll_start;
    for (const emu::Profile& profile : emu::machine_profiles()) {
        SCOPED_TRACE(profile.name);
        host::Options options;
        options.machine = profile.name;
        ASSERT_TRUE(host::default_key_seconds());
        const double key = *host::default_key_seconds();
        host::SessionSettings settings = host::session_settings(options, false);
        settings.stop_at = host::seconds_to_virtual(key + 30.0);
        settings.capture_output = true;
        host::Session session(settings);
        session.machine().set_trace(true);
        session.run(nullptr);
        std::vector<double> checks;
        for (const emu::BiosCall& call : session.machine().bios_calls()) {
            if (call.interrupt == emu::bios::kKeyboardInterrupt && call.function == emu::bios::kKeyWaiting) {
                checks.push_back(host::virtual_to_seconds(call.time));
            }
        }
        ASSERT_GT(checks.size(), before_last + last_checks) << "the last page did not end by " << key + 30.0 << " s";
        EXPECT_GT(key, checks[before_last] + kMargin) << "page " << kScriptPageCount << " starts at "
                                                      << checks[before_last] << " s";
        EXPECT_LT(key, checks[before_last + last_checks - 1] - kMargin)
            << "page " << kScriptPageCount << " ends at " << checks[before_last + last_checks - 1] << " s";
    }
}

TEST(HostProgram, LengthStopsTheMachineAndTheBannerIsStillPrinted) {
    ProgramRun r = run({"--headless", "--length", "1.5", "--stats"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ZOREZEZI RUZUZ ORID"), std::string::npos) << r.out;
    EXPECT_NEAR(stats_of(r.err).virtual_seconds, 1.5, 0.2) << r.err;
}

class HostProgramFiles : public testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    host_test::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

// Two seconds in, the backdrop has faded in below the split: the screenshot
// is 320x200 and its bottom rows are not black while its top rows show the
// scroller's black background.
TEST_F(HostProgramFiles, ScreenshotAtATimeShowsTheBackdrop) {
    ProgramRun r = run({"--screenshot", path("shot.png"), "--at", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    DecodedPng png = read_png(path("shot.png"), PNG_FORMAT_RGB);
    ASSERT_NE(png.width, 0);
    const std::vector<uint8_t>& rgb = png.pixels;
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 200);
    long lit_bottom = 0;
    for (size_t i = show_layout::kSplitLine * 320 * 3; i < rgb.size(); ++i) lit_bottom += rgb[i] != 0;
    EXPECT_GT(lit_bottom, 1000);
    EXPECT_EQ(r.err.find("no screenshot"), std::string::npos);
}

TEST_F(HostProgramFiles, AScreenshotAfterTheEndIsAnErrorAndNoFile) {
    ProgramRun r = run({"--screenshot", path("late.png"), "--at", "30", "--length", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no screenshot"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir_));
}

// The width and height in a PNG file's header.
std::pair<uint32_t, uint32_t> png_size(const fs::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return {0, 0};
    uint8_t header[24] = {};
    size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got != sizeof header) return {0, 0};
    auto be32 = [&header](int at) {
        return uint32_t{header[at]} << 24 | uint32_t{header[at + 1]} << 16 | uint32_t{header[at + 2]} << 8 | header[at + 3];
    };
    return {be32(16), be32(20)};
}

// After the show the PC shows the text screen with the banner: a screenshot
// taken then is the whole 720x400 text picture, the banner's first line lit at
// its top and nothing near the bottom, however long after the show it is.
TEST_F(HostProgramFiles, AScreenshotAfterTheShowIsTheTextScreenWithTheBanner) {
    for (const char* at : {"8", "1000"}) {
        SCOPED_TRACE(at);
        ProgramRun r = run({"--screenshot", path("text.png"), "--at", at, "--key-at", "0"});
        ASSERT_EQ(r.status, 0) << r.err;
        DecodedPng png = read_png(path("text.png"), PNG_FORMAT_GRAY);
        ASSERT_NE(png.width, 0);
        const std::vector<uint8_t>& grey = png.pixels;
        EXPECT_EQ(png.width, 720);
        EXPECT_EQ(png.height, 400);
        long first_row = 0, bottom = 0;
        for (size_t i = 0; i < 16 * 720; ++i) first_row += grey[i] != 0;
        for (size_t i = 200 * 720; i < grey.size(); ++i) bottom += grey[i] != 0;
        EXPECT_GT(first_row, 300);
        EXPECT_EQ(bottom, 0);
    }
}

// A recording goes on for a few seconds after the show and ends on the text
// screen: its last pictures are text-mode pictures, three seconds' worth.
TEST_F(HostProgramFiles, ARecordingEndsWithSecondsOfTheTextScreen) {
    ProgramRun r = run({"--record", dir_.string(), "--key-at", "0", "--stats"});
    ASSERT_EQ(r.status, 0) << r.err;
    const unsigned long long refreshes = stats_of(r.err).refreshes;
    ASSERT_GT(refreshes, 300u) << r.err;
    unsigned long long text_pictures = 0;
    for (unsigned long long n = refreshes; n-- > 0;) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06llu.png", n);
        if (png_size(dir_ / name) != std::pair<uint32_t, uint32_t>{720, 400}) break;
        ++text_pictures;
    }
    EXPECT_GE(text_pictures, static_cast<unsigned long long>(host::kRecordAfterShowSeconds * 70));
    EXPECT_LT(text_pictures, static_cast<unsigned long long>((host::kRecordAfterShowSeconds + 1) * 70));
}

TEST_F(HostProgramFiles, RecordingIntoAFolderNumbersEveryRefresh) {
    ProgramRun r = run({"--record", dir_.string(), "--length", "0.2", "--stats"});
    ASSERT_EQ(r.status, 0) << r.err;
    Stats stats = stats_of(r.err);
    EXPECT_GE(stats.refreshes, 10u) << r.err;  // 0.2 s at 70 Hz: 14 refreshes
    EXPECT_TRUE(stats.scanned_out) << r.err;
    // One picture per refresh shown, numbered from 0, nothing else.
    for (unsigned long long n = 0; n < stats.refreshes; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06llu.png", n);
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    }
    EXPECT_EQ(static_cast<unsigned long long>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())),
              stats.refreshes);
}

}  // namespace
