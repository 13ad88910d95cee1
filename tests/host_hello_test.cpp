// examples/hello, a program of its own built with mx_add_program, run by the
// runner as a user runs it: its line after the key it is given, and its
// refreshes at fixed times compared by hash (FNV-1a 64 of width, height and
// RGB bytes of the screenshot). HELLO_KEEP_SHOTS=DIR keeps a screenshot whose
// hash fails in DIR, to be looked at before a new hash goes in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/read_file.h"
#include "tests/support/read_png.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs hello with `args`; its standard output and error go to files in `dir`.
int run_hello(const std::string& args, const fs::path& dir) {
    const std::string command = std::string(HELLO_BINARY) + " " + args + " >" + (dir / "out.txt").string() +
                                " 2>" + (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint64_t fnv1a(const host_test::DecodedPng& picture) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    auto mix = [&hash](uint8_t byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    for (int value : {picture.width, picture.height}) {
        for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(value >> shift));
    }
    for (uint8_t byte : picture.pixels) mix(byte);
    return hash;
}

TEST(HostHello, PrintsItsLineAfterTheKeyItIsGiven) {
    host_test::TempFolder dir;
    // 2 s at the mode's 70.086 Hz: 140 refreshes, and the frame under way.
    ASSERT_EQ(run_hello("--headless --key-at 2", dir.path()), 0);
    EXPECT_EQ(host_test::read_file(dir.path() / "out.txt"), "Hello from mx: frames shown: 141.\n");
    EXPECT_EQ(host_test::read_file(dir.path() / "err.txt"), "");
}

TEST(HostHello, WithoutAKeyRunsToTheLengthAndPrintsNothing) {
    host_test::TempFolder dir;
    ASSERT_EQ(run_hello("--headless --length 3", dir.path()), 0);
    EXPECT_EQ(host_test::read_file(dir.path() / "out.txt"), "");
}

struct Refresh {
    const char* name;
    const char* at;   // seconds
    uint64_t hash;
};

// The first frames (the ball near its start, top left), the ball just off the
// bottom edge near the bottom right corner, and after the key: the text screen
// with the line.
const Refresh kRefreshes[] = {
    {"first-frames", "0.05", 0x40a55caed7df4566ULL},
    {"near-the-bottom-right-corner", "2.0", 0x0a727733a2e70d9aULL},
    {"text-screen-with-the-line", "3.5", 0xb6570486e55a142eULL},
};

class HostHelloRefreshes : public testing::TestWithParam<Refresh> {};

TEST_P(HostHelloRefreshes, MatchItsHash) {
    const Refresh& refresh = GetParam();
    host_test::TempFolder dir;
    const fs::path shot = dir.path() / (std::string(refresh.name) + ".png");
    ASSERT_EQ(run_hello(std::string("--headless --key-at 3 --length 4 --screenshot ") + shot.string() + " --at " +
                            refresh.at,
                        dir.path()),
              0);
    const host_test::DecodedPng picture = host_test::read_png(shot);
    ASSERT_GT(picture.width, 0) << shot << " was not saved";
    const uint64_t hash = fnv1a(picture);
    if (hash != refresh.hash) {
        if (const char* keep = std::getenv("HELLO_KEEP_SHOTS")) fs::copy_file(shot, fs::path(keep) / shot.filename());
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    EXPECT_EQ(hash, refresh.hash) << refresh.name << " hashes to " << hex;
}

INSTANTIATE_TEST_SUITE_P(HostHello, HostHelloRefreshes, testing::ValuesIn(kRefreshes),
                         [](const testing::TestParamInfo<Refresh>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
