// The example programs of examples/, run as a user runs them: each one's
// refreshes at fixed virtual times, compared by hash with
// tests/golden/examples.txt, and the line each prints after a key, back in
// text mode.
//
// After a deliberate change to what an example looks like, regenerate with
//   SCROLLER_UPDATE_GOLDENS=1 build/tests/unit_tests --gtest_filter='HostExamples*'
// which rewrites the file and saves the pictures as example-*.png in the
// current folder: look at them before committing the new hashes.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/golden_hashes.h"
#include "tests/support/read_file.h"
#include "tests/support/read_png.h"
#include "tests/support/temp_folder.h"

namespace {

struct Golden {
    const char* example;
    const char* name;
    double seconds;
};

// Two moments of each example, chosen to show different things.
constexpr Golden kGoldens[] = {
    {"sprites", "sprites-balls-falling", 1.5},
    {"sprites", "sprites-balls-bouncing", 4.0},
    {"panel", "panel-hidden", 0.8},
    {"panel", "panel-sliding-in", 1.6},
    {"panel", "panel-shown", 3.0},
    {"palette", "palette-fading-in", 0.9},
    {"palette", "palette-cycling", 3.0},
    {"palette", "palette-cycling-back", 7.0},
    {"modes", "modes-mode-0", 2.0},
    {"modes", "modes-mode-4", 15.0},
    {"modes", "modes-mode-11", 36.0},
    {"scroll", "scroll-map", 3.0},
    {"scroll", "scroll-map-later", 9.0},
    {"mirror", "mirror-lighthouse", 2.0},
    {"mirror", "mirror-ripples-later", 5.0},
};

// The line each example prints at its end, up to its number.
struct Line {
    const char* example;
    const char* start;
    const char* end;
};
constexpr Line kLines[] = {
    {"sprites", "sprites: ", " frames of 8 masked sprites on two pages.\n"},
    {"panel", "panel: the split screen slid in and out ", " times over a 640-pixel landscape.\n"},
    {"palette", "palette: ", " refreshes of colour cycling, and not one pixel redrawn.\n"},
    {"modes", "modes: ", " of the 12 modes shown, each with its size and refresh rate.\n"},
    {"scroll", "scroll: ", " refreshes gliding over a 640 x 400 map.\n"},
    {"mirror", "mirror: the sea reflected the lighthouse ", " times, a row at a time.\n"},
};

std::string binary(const std::string& example) {
    return std::string(MX_EXAMPLES_DIR) + "/" + example + "/" + example;
}

std::string golden_file() { return std::string(SCROLLER_TEST_DIR) + "/golden/examples.txt"; }

uint64_t fnv1a(const host_test::DecodedPng& png) {
    return host_test::picture_hash(png.width, png.height, png.pixels);
}

std::map<std::string, uint64_t> read_goldens() { return host_test::read_golden_hashes(golden_file()); }

void write_goldens(const std::map<std::string, uint64_t>& hashes) {
    host_test::write_golden_hashes(golden_file(),
                                   "# Hashes (FNV-1a 64 of width, height and RGB bytes) of refreshes of the\n"
                                   "# examples, as tests/host_examples_test.cpp takes them. Regenerate as that file says.\n",
                                   hashes);
}

TEST(HostExamples, RefreshesAtFixedTimesMatchTheirHashes) {
    host_test::TempFolder folder;
    std::map<std::string, uint64_t> hashes;
    for (const Golden& golden : kGoldens) {
        SCOPED_TRACE(golden.name);
        const std::string png = folder.file(std::string("example-") + golden.name + ".png");
        const std::string command = binary(golden.example) + " --screenshot " + png + " --at " +
                                    std::to_string(golden.seconds) + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const host_test::DecodedPng picture = host_test::read_png(png);
        ASSERT_GT(picture.width, 0) << "no picture in " << png;
        hashes[golden.name] = fnv1a(picture);
    }
    if (std::getenv("SCROLLER_UPDATE_GOLDENS")) {
        write_goldens(hashes);
        for (const Golden& golden : kGoldens) {
            const std::string name = std::string("example-") + golden.name + ".png";
            std::filesystem::copy_file(folder.file(name), name, std::filesystem::copy_options::overwrite_existing);
        }
        GTEST_SKIP() << "golden hashes rewritten in " << golden_file();
    }
    const auto goldens = read_goldens();
    for (const Golden& golden : kGoldens) {
        SCOPED_TRACE(golden.name);
        const auto expected = goldens.find(golden.name);
        ASSERT_NE(expected, goldens.end()) << "no golden hash in " << golden_file();
        EXPECT_EQ(hashes[golden.name], expected->second);
        if (hashes[golden.name] != expected->second) {
            const std::string name = std::string("example-") + golden.name + ".png";
            std::filesystem::copy_file(folder.file(name), name, std::filesystem::copy_options::overwrite_existing);
            std::printf("saved %s\n", name.c_str());
        }
    }
}

// A key ends each example; back in text mode it prints its line, a number in
// the middle, and exits with status 0.
TEST(HostExamples, EachEndsOnAKeyWithItsLine) {
    host_test::TempFolder folder;
    for (const Line& line : kLines) {
        SCOPED_TRACE(line.example);
        const std::string out = folder.file(std::string(line.example) + ".txt");
        const std::string command = binary(line.example) + " --headless --key-at 2 >" + out + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string text = host_test::read_file(out);
        const std::string start = line.start, end = line.end;
        ASSERT_GT(text.size(), start.size() + end.size()) << text;
        EXPECT_EQ(text.substr(0, start.size()), start) << text;
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
        const std::string number = text.substr(start.size(), text.size() - start.size() - end.size());
        EXPECT_FALSE(number.empty());
        EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << text;
    }
}

// Every operation display/mx.h declares is called somewhere in examples/, so
// that each one has a program showing it at work. Comments do not count.
TEST(HostExamples, EveryMxOperationIsCalledByAnExample) {
    const std::filesystem::path root = std::filesystem::path(SCROLLER_TEST_DIR).parent_path();
    std::set<std::string> declared;
    const std::regex declaration(R"(^[a-z_0-9]+\*? (mx_[a-z_]+)\()");
    std::istringstream header(host_test::read_file(root / "display" / "mx.h"));
    for (std::string line; std::getline(header, line);) {
        std::smatch match;
        if (std::regex_search(line, match, declaration)) declared.insert(match[1]);
    }
    ASSERT_EQ(declared.size(), 29u);

    std::set<std::string> called;
    const std::regex call(R"((mx_[a-z_]+)\()");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 root / "examples", std::filesystem::directory_options::follow_directory_symlink)) {
        if (entry.path().extension() != ".cpp") continue;
        std::istringstream source(host_test::read_file(entry.path()));
        for (std::string line; std::getline(source, line);) {
            line = line.substr(0, line.find("//"));
            for (std::sregex_iterator it(line.begin(), line.end(), call), end; it != end; ++it) {
                called.insert((*it)[1]);
            }
        }
    }
    for (const std::string& name : declared) EXPECT_TRUE(called.count(name)) << name << " is called by no example";
}

}  // namespace
