// Golden refreshes: the whole show on the emulated PC, pictures taken at fixed
// virtual times and compared by hash with tests/golden/refreshes.txt.
//
// After a deliberate change to what the show looks like, regenerate with
//   SCROLLER_UPDATE_GOLDENS=1 build/tests/unit_tests --gtest_filter='HostGolden*'
// which rewrites the file and saves the pictures as golden-*.png in the
// current folder: look at them before committing the new hashes. A failing
// comparison saves the pictures it got the same way.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "emu/frame.h"
#include "emu/machine.h"
#include "host/image.h"
#include "platform/emu/runtime.h"
#include "show/show.h"
#include "tests/support/golden_hashes.h"

namespace {

struct Golden {
    const char* name;
    double seconds;  // the refresh completed first at or after this virtual time
};

// Times in the default machine's run. The default 386 paces each palette
// write over several refreshes, so each fade takes about a second: at 2.3 s
// the backdrop has just faded in and page 1's first letter peeks in at the
// right edge; at 12 s page 1 is in full swing; at 227.5 s page 12 is near its
// end, its last letters in the window. The web build's test
// (tests/web/golden.test.mjs) reads this table too: keep its {"name", seconds} form.
constexpr Golden kGoldens[] = {
    {"backdrop-after-fade-in", 2.30},
    {"page-1-scrolling", 12.0},
    {"page-12-near-its-end", 227.5},
};

std::string golden_file() { return std::string(SCROLLER_TEST_DIR) + "/golden/refreshes.txt"; }

uint64_t fnv1a(const emu::RgbImage& image) { return host_test::picture_hash(image.width, image.height, image.rgb); }

// Keeps the picture of the first refresh completed at or after each time.
class GoldenSink : public emu::FrameSink {
public:
    void on_frame(const emu::Frame& frame) override {
        while (next_ < std::size(kGoldens) &&
               frame.time >= seconds_to_ps(kGoldens[next_].seconds)) {
            pictures.push_back(host::frame_picture(frame, false));
            ++next_;
        }
    }
    static emu::Picoseconds seconds_to_ps(double seconds) {
        return static_cast<emu::Picoseconds>(seconds * emu::kPicosecondsPerSecond);
    }
    std::vector<emu::RgbImage> pictures;

private:
    size_t next_ = 0;
};

std::map<std::string, uint64_t> read_goldens() { return host_test::read_golden_hashes(golden_file()); }

// Rewrites the hashes given, keeping the others in the file.
void write_goldens(const std::map<std::string, uint64_t>& hashes) {
    std::map<std::string, uint64_t> all = read_goldens();
    for (const auto& [name, hash] : hashes) all[name] = hash;
    host_test::write_golden_hashes(golden_file(),
                                   "# Hashes (FNV-1a 64 of width, height and RGB bytes) of refreshes of the show,\n"
                                   "# as tests/host_golden_test.cpp takes them. Regenerate as that file says.\n",
                                   all);
}

void save_picture(const char* name, const emu::RgbImage& image) {
    std::string error;
    const std::string path = std::string("golden-") + name + ".png";
    if (host::write_png(path, image, error)) {
        std::printf("saved %s\n", path.c_str());
    }
}

TEST(HostGolden, RefreshesAtFixedTimesMatchTheirHashes) {
    emu::Machine machine;
    EmuRuntime runtime;
    runtime.capture_output(true);
    GoldenSink sink;
    machine.set_frame_sink(&sink);
    machine.stop_at(GoldenSink::seconds_to_ps(kGoldens[std::size(kGoldens) - 1].seconds + 0.1));
    run_program(machine, runtime, program_main);
    ASSERT_EQ(sink.pictures.size(), std::size(kGoldens));

    std::vector<uint64_t> hashes;
    for (const auto& picture : sink.pictures) hashes.push_back(fnv1a(picture));

    if (std::getenv("SCROLLER_UPDATE_GOLDENS")) {
        std::map<std::string, uint64_t> named;
        for (size_t i = 0; i < hashes.size(); ++i) named[kGoldens[i].name] = hashes[i];
        write_goldens(named);
        for (size_t i = 0; i < hashes.size(); ++i) save_picture(kGoldens[i].name, sink.pictures[i]);
        GTEST_SKIP() << "golden hashes rewritten in " << golden_file();
    }

    const auto goldens = read_goldens();
    for (size_t i = 0; i < hashes.size(); ++i) {
        SCOPED_TRACE(kGoldens[i].name);
        ASSERT_EQ(sink.pictures[i].width, 320);
        ASSERT_EQ(sink.pictures[i].height, 200);
        const auto expected = goldens.find(kGoldens[i].name);
        ASSERT_NE(expected, goldens.end()) << "no golden hash in " << golden_file();
        EXPECT_EQ(hashes[i], expected->second);
        if (hashes[i] != expected->second) save_picture(kGoldens[i].name, sink.pictures[i]);
    }
}

// Keeps the first refresh at or after `from` whose cursor is in the lit half
// of its blink (the cursor shows on 8 refreshes of every 16).
class CursorLitSink : public emu::FrameSink {
public:
    explicit CursorLitSink(emu::Picoseconds from) : from_(from) {}
    void on_frame(const emu::Frame& frame) override {
        if (!taken && frame.time >= from_ && (frame.number >> 3 & 1) == 0) {
            picture = host::frame_picture(frame, false);
            taken = true;
        }
    }
    emu::RgbImage picture;
    bool taken = false;

private:
    emu::Picoseconds from_;
};

// The screen that the show leaves: a key waiting from the start ends it after
// one frame per page; the text mode then shows the banner at the top, each
// line feed having gone out as carriage return and line feed, the backspace at
// column 0 doing nothing, and the cursor at the start of row 5, under it.
TEST(HostGolden, TheTextScreenAfterTheShowShowsTheBannerAndTheCursorBelowIt) {
    constexpr const char* kName = "text-screen-after-show";
    emu::Machine machine;
    EmuRuntime runtime;
    runtime.capture_output(true);
    machine.press_key_at(0, 0x3920);
    ProgramResult result = run_program(machine, runtime, program_main);
    ASSERT_FALSE(result.stopped);
    CursorLitSink sink(machine.now() + emu::kPicosecondsPerSecond / 2);
    machine.set_frame_sink(&sink);
    while (!sink.taken) machine.advance(emu::kPicosecondsPerSecond / 100);
    machine.set_frame_sink(nullptr);

    EXPECT_EQ(machine.cursor_row(), 5);
    EXPECT_EQ(machine.cursor_column(), 0);
    const emu::RgbImage& picture = sink.picture;
    ASSERT_EQ(picture.width, 720);
    ASSERT_EQ(picture.height, 400);
    // Light grey on rows 0, 2 and 4 of the screen, and the cursor's two lines
    // (13 and 14 of row 5) under the first cell; nothing else.
    auto lit = [&picture](int x, int y) { return picture.rgb[(static_cast<size_t>(y) * picture.width + x) * 3] != 0; };
    for (int row = 0; row < 25; ++row) {
        int count = 0;
        for (int y = row * 16; y < row * 16 + 16; ++y)
            for (int x = 0; x < picture.width; ++x) count += lit(x, y);
        bool text_row = row == 0 || row == 2 || row == 4;
        if (row == 5) {
            EXPECT_EQ(count, 2 * 9);
            EXPECT_TRUE(lit(0, 5 * 16 + 13) && lit(8, 5 * 16 + 14));
        } else {
            EXPECT_EQ(count > 0, text_row) << "row " << row;
        }
    }

    const uint64_t hash = fnv1a(picture);
    if (std::getenv("SCROLLER_UPDATE_GOLDENS")) {
        write_goldens({{kName, hash}});
        save_picture(kName, picture);
        GTEST_SKIP() << "golden hash rewritten in " << golden_file();
    }
    const auto goldens = read_goldens();
    const auto expected = goldens.find(kName);
    ASSERT_NE(expected, goldens.end()) << "no golden hash in " << golden_file();
    EXPECT_EQ(hash, expected->second);
    if (hash != expected->second) save_picture(kName, picture);
}

}  // namespace
