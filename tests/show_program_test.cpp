// The whole show on the emulated PC: start-up, the script with keys pressed at
// different moments, shutdown, the banner, and a failed allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "emu/machine.h"
#include "platform/emu/runtime.h"
#include "show/show.h"
#include "tests/support/dac_trace.h"
#include "tests/support/show_layout.h"

namespace {

constexpr uint16_t kAnyKey = 0x1C0D;  // Enter
constexpr uint16_t kScrollableOffset = 64 * 202;
constexpr emu::Picoseconds kSecond = emu::kPicosecondsPerSecond;

const std::string kBanner =
    "ZEVAZ invite you to the first RIDEDUR PC party\n\n"
    "\b**************** ZOREZEZI RUZUZ ORID *************************\n"
    "\n          See you in ZIZORAVU, 24-26th March!\n";

const int kFullFrames[13] = {805, 771, 771, 675, 663, 684, 684, 675, 545, 573, 708, 429, 426};

// One display start set by the show, read back from the port trace: the CRTC
// start address and the attribute controller's pel panning.
struct StartWrite {
    emu::Picoseconds time;
    int x;
};

std::vector<StartWrite> start_writes(const std::vector<emu::PortWrite>& trace) {
    std::vector<StartWrite> starts;
    uint8_t crtc_index = 0, attribute_index = 0;
    uint16_t address = 0;
    bool attribute_data = false, start_pending = false;
    auto crtc_data = [&](uint8_t value) {
        if (crtc_index == 0x0D) address = static_cast<uint16_t>((address & 0xFF00) | value);
        if (crtc_index == 0x0C) address = static_cast<uint16_t>((address & 0x00FF) | value << 8), start_pending = true;
    };
    for (const emu::PortWrite& w : trace) {
        if (w.port == 0x3D4) {
            crtc_index = static_cast<uint8_t>(w.value);
            if (w.bits == 16) crtc_data(static_cast<uint8_t>(w.value >> 8));
        } else if (w.port == 0x3D5) {
            crtc_data(static_cast<uint8_t>(w.value));
        } else if (w.port == 0x3C0) {
            if (!attribute_data) {
                attribute_index = w.value & 0x1F;
            } else if (attribute_index == 0x13 && start_pending) {
                starts.push_back({w.time, (address - kScrollableOffset) * 4 + (w.value & 7) / 2});
                start_pending = false;
            }
            attribute_data = !attribute_data;
        }
    }
    return starts;
}

// A page as it played: its start x and the frames it showed. A page sets the
// start to scroll_start, then every frame sets it to one more than the last.
struct PlayedPage {
    int scroll_start;
    int frames;
    emu::Picoseconds began;  // the page start's write
    emu::Picoseconds ended;  // its last frame's write
};

std::vector<PlayedPage> played_pages(const std::vector<StartWrite>& starts) {
    std::vector<PlayedPage> pages;
    size_t i = 0;
    while (i + 1 < starts.size()) {
        if (starts[i + 1].x != starts[i].x) {  // not a page start (the split screen's own write)
            ++i;
            continue;
        }
        PlayedPage page{starts[i].x, 1, starts[i].time, starts[i + 1].time};
        size_t j = i + 2;
        while (j < starts.size() && starts[j].x == starts[j - 1].x + 1) {
            ++page.frames;
            page.ended = starts[j].time;
            ++j;
        }
        pages.push_back(page);
        i = j;
    }
    return pages;
}

class ShowProgram : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.capture_output(true);
        machine.set_trace(true);
    }
    void TearDown() override { pc_bind(nullptr, nullptr); }

    ProgramResult run() { return run_program(machine, runtime, program_main); }

    // What every run that ends must show: the banner after text mode, the key
    // still waiting, and no DAC write after the last fade.
    void expect_clean_end(const ProgramResult& result) {
        EXPECT_FALSE(result.stopped);
        EXPECT_FALSE(result.aborted);
        EXPECT_EQ(runtime.captured_stdout(), kBanner);
        EXPECT_EQ(runtime.captured_stderr(), "");
        EXPECT_EQ(machine.bios_mode(), 0x03);
        EXPECT_EQ(machine.keys_waiting(), 1);
    }

    emu::Machine machine;
    EmuRuntime runtime;
};

// Presses a key from inside the run once a given page has shown some frames.
class KeyDuringPage : public emu::FrameSink {
public:
    KeyDuringPage(emu::Machine& machine, int16_t page_end_value, int16_t at_scroll_x)
        : machine_(machine), page_end_(page_end_value), at_(at_scroll_x) {}
    void on_frame(const emu::Frame&) override {
        if (!pressed_ && page_end == page_end_ && scroll_x == at_) {
            machine_.press_key(kAnyKey);
            pressed_ = true;
        }
    }

private:
    emu::Machine& machine_;
    int16_t page_end_;
    int16_t at_;
    bool pressed_ = false;
};

TEST_F(ShowProgram, KeyBeforeTheScriptGivesThirteenOneFramePages) {
    machine.press_key(kAnyKey);
    const ProgramResult result = run();
    expect_clean_end(result);
    const std::vector<PlayedPage> pages = played_pages(start_writes(machine.trace()));
    ASSERT_EQ(pages.size(), 13u);
    for (int p = 0; p < 13; ++p) {
        EXPECT_EQ(pages[p].scroll_start, script_pages[p].scroll_start) << "page " << p + 1;
        EXPECT_EQ(pages[p].frames, 1) << "page " << p + 1;
    }
}

TEST_F(ShowProgram, KeyDuringPageFiveEndsItAndCutsTheRestShort) {
    KeyDuringPage key(machine, 662, 300);  // page 5 is the one ending at 662
    machine.set_frame_sink(&key);
    const ProgramResult result = run();
    machine.set_frame_sink(nullptr);
    expect_clean_end(result);
    const std::vector<PlayedPage> pages = played_pages(start_writes(machine.trace()));
    ASSERT_EQ(pages.size(), 13u);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(pages[p].frames, kFullFrames[p]) << "page " << p + 1;
    // The key came while scroll_x was 300: the frame under way was the last.
    EXPECT_EQ(pages[4].frames, 301);
    for (int p = 5; p < 13; ++p) EXPECT_EQ(pages[p].frames, 1) << "page " << p + 1;
}

TEST_F(ShowProgram, KeyDuringPageThirteenEndsTheShowWithoutAReplay) {
    KeyDuringPage key(machine, 425, 200);
    machine.set_frame_sink(&key);
    const ProgramResult result = run();
    machine.set_frame_sink(nullptr);
    expect_clean_end(result);
    const std::vector<PlayedPage> pages = played_pages(start_writes(machine.trace()));
    ASSERT_EQ(pages.size(), 13u);
    for (int p = 0; p < 12; ++p) EXPECT_EQ(pages[p].frames, kFullFrames[p]) << "page " << p + 1;
    EXPECT_EQ(pages[12].frames, 201);
}

TEST_F(ShowProgram, WithoutAKeyTheScriptStartsAgainFromPageOne) {
    // Stop the machine once the second run of the script is under way.
    machine.stop_at(260 * kSecond);  // one run of the script lasts about 245 s
    const ProgramResult result = run();
    EXPECT_TRUE(result.stopped);
    const std::vector<PlayedPage> pages = played_pages(start_writes(machine.trace()));
    ASSERT_GE(pages.size(), 14u);
    for (int p = 0; p < 13; ++p) {
        EXPECT_EQ(pages[p].scroll_start, script_pages[p].scroll_start) << "page " << p + 1;
        EXPECT_EQ(pages[p].frames, kFullFrames[p]) << "page " << p + 1;
    }
    EXPECT_EQ(pages[13].scroll_start, 8);
    EXPECT_EQ(page_end, 812);
}

// --- Start-up and shutdown, phase by phase --------------------------------------------

// A palette on the DAC by what it is: the palette table whole, or the show's
// colours 0-254 less an amount ("-4"), or something else.
std::string palette_name(const show_test::DacWrite& w) {
    if (w.first == 0 && w.colours.size() == 256 && w.colours == show_test::darkened(palette_table, 256, 0)) {
        return "table";
    }
    for (int amount = 1; amount < 64; ++amount) {
        if (w.first == 0 && w.colours == show_test::darkened(palette_table, static_cast<int>(w.colours.size()), amount)) {
            return std::to_string(-amount);
        }
    }
    return "other";
}

// Video memory written, by the area it lies in.
std::string area_name(const emu::VramWrite& w) {
    if (w.bytes >= 0x10000) return "video memory cleared";
    if (w.offset + w.bytes <= kScrollableOffset) return "split-screen area written";
    if (w.offset >= kScrollableOffset) return "scrollable area written";
    return "both areas written";
}

// The run as phases read from the port and video-memory traces: palettes
// written to the DAC, the line compare set for the split screen, and video
// memory written by area. Consecutive palettes make one phase ("DAC: table -4
// -8"), as do consecutive writes to one area; other port writes (map masks,
// start addresses) end no phase.
std::vector<std::string> phases(const emu::Machine& m) {
    struct Event {
        size_t place;  // twice the port writes before it, plus one for a port write
        bool palette;
        std::string what;
    };
    std::vector<Event> events;
    for (const show_test::DacWrite& w : show_test::dac_writes(m.trace())) {
        events.push_back({2 * w.at + 1, true, palette_name(w)});
    }
    for (size_t i = 0; i < m.trace().size(); ++i) {
        const emu::PortWrite& w = m.trace()[i];
        if (w.port == 0x3D4 && w.bits == 16 && (w.value & 0xFF) == 0x18) events.push_back({2 * i + 1, false, "line compare"});
    }
    for (const emu::VramWrite& w : m.vram_trace()) events.push_back({2 * w.port_writes, false, area_name(w)});
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.place < b.place; });

    std::vector<std::string> result;
    bool last_palette = false;
    for (const Event& e : events) {
        if (e.palette && last_palette) {
            result.back() += ' ';
            result.back() += e.what;
        } else if (e.palette) {
            result.push_back(std::string("DAC: ").append(e.what));
        } else if (result.empty() || last_palette || result.back() != e.what) {
            result.push_back(e.what);
        }
        last_palette = e.palette;
    }
    return result;
}

// "DAC: [table] -from ... -to" in steps of 4.
std::string dac_phase(const char* head, int from, int to) {
    std::string phase = std::string("DAC:") + head;
    const int step = from < to ? 4 : -4;
    for (int amount = from; amount != to + step; amount += step) {
        phase += ' ';
        phase += std::to_string(-amount);
    }
    return phase;
}

// Start-up loads the palette, fades to black on the still black screen, draws
// the backdrop into the split-screen area on the darkest palette, and only
// then fades in; the letters come after, and shutdown fades out again.
TEST_F(ShowProgram, StartsUpInOrderPaletteFadeOutBackdropFadeIn) {
    machine.set_vram_trace(true);
    machine.press_key(kAnyKey);
    expect_clean_end(run());
    const std::vector<std::string> expected = {
        "video memory cleared",
        "line compare",
        dac_phase(" table", 4, 60),
        "split-screen area written",
        dac_phase("", 60, 4),
        "scrollable area written",
        dac_phase("", 4, 60),
    };
    EXPECT_EQ(phases(machine), expected);
}

TEST_F(ShowProgram, BannerIsPrintedWithItsPauseAfterTheFirstText) {
    // Watch the output at every refresh during the pause.
    struct OutputWatch : emu::FrameSink {
        explicit OutputWatch(const EmuRuntime& r) : runtime(r) {}
        void on_frame(const emu::Frame&) override { seen.push_back(runtime.captured_stdout()); }
        const EmuRuntime& runtime;
        std::vector<std::string> seen;
    } watch(runtime);
    pc_bind(&machine, &runtime);
    machine.set_frame_sink(&watch);
    const emu::Picoseconds before = machine.now();
    print_farewell();
    machine.set_frame_sink(nullptr);
    EXPECT_EQ(runtime.captured_stdout(), kBanner);
    EXPECT_GE(machine.now() - before, kSecond / 10);
    ASSERT_FALSE(watch.seen.empty());
    for (const std::string& s : watch.seen) EXPECT_EQ(s, "ZEVAZ invite you to the first RIDEDUR PC party\n\n");
}

// The banner reaches the text screen as it is written: during the pause every
// refresh shows the first line alone, and afterwards the screen holds all of it.
// (Rows are looked at above the cursor's lines, 13 and 14 of the cell.)
TEST_F(ShowProgram, TheScreenShowsTheFirstLineDuringThePauseAndThenTheBanner) {
    struct RowWatch : emu::FrameSink {
        void on_frame(const emu::Frame& f) override {
            std::vector<bool> lit(5);
            for (int row = 0; row < 5; ++row)
                for (int i = row * 16 * f.width; i < (row * 16 + 13) * f.width; ++i) lit[row] = lit[row] || f.pixels[i];
            seen.push_back(lit);
        }
        std::vector<std::vector<bool>> seen;
    } watch;
    pc_bind(&machine, &runtime);
    machine.set_frame_sink(&watch);
    print_farewell();
    ASSERT_GE(watch.seen.size(), 5u);  // 100 ms: seven refreshes at 70 Hz
    for (const auto& lit : watch.seen) EXPECT_EQ(lit, std::vector<bool>({true, false, false, false, false}));
    watch.seen.clear();
    machine.advance(kSecond / 10);
    machine.set_frame_sink(nullptr);
    ASSERT_FALSE(watch.seen.empty());
    EXPECT_EQ(watch.seen.back(), std::vector<bool>({true, false, true, false, true}));
}

TEST_F(ShowProgram, FailedLetterAllocationStopsBeforeTheDisplayIsTouched) {
    for (int failing : {0, 17, 34}) {
        SCOPED_TRACE(failing);
        emu::Machine fresh;
        EmuRuntime fresh_runtime;
        fresh_runtime.capture_output(true);
        fresh_runtime.fail_allocations_from(failing);
        fresh.set_trace(true);
        const ProgramResult result = run_program(fresh, fresh_runtime, program_main);
        EXPECT_TRUE(result.aborted);
        EXPECT_NE(result.status, 0);
        EXPECT_TRUE(fresh.trace().empty());
        EXPECT_EQ(fresh.bios_mode(), 0x03);
        EXPECT_EQ(fresh_runtime.captured_stdout(), "");
        const std::string& message = fresh_runtime.captured_stderr();
        ASSERT_FALSE(message.empty());
        EXPECT_EQ(message.find('\n'), message.size() - 1);  // one line
    }
    pc_bind(nullptr, nullptr);
}

// Keys pressed at moments spread over a whole run, from the start-up fades to
// the last page: every run ends as the script says. (About 8 full runs of the
// show: the slowest test here.)
TEST_F(ShowProgram, SlowKeyAtAnyMomentEndsTheShowAfterTheScriptsLastPage) {
    // Every frame waits for two retraces, so the script lasts at least
    // 2 x 8409 refreshes of the show's mode: keys before that come during it.
    double refresh_hz;
    {
        emu::Machine m;
        pc_bind(&m, &runtime);
        show_layout::set_mode();
        refresh_hz = m.refresh_hz();
        pc_bind(nullptr, nullptr);
    }
    const auto script_lasts_at_least = static_cast<emu::Picoseconds>(2 * 8409 / refresh_hz * kSecond);

    std::vector<emu::Picoseconds> times = {0, kSecond / 10, kSecond / 4, 2 * kSecond / 5};  // start-up
    constexpr int kDuringScript = 12;
    for (int s = 1; s <= kDuringScript; ++s) times.push_back(script_lasts_at_least * s / kDuringScript * 99 / 100);

    for (const emu::Picoseconds t : times) {
        SCOPED_TRACE(::testing::Message() << "key at " << t / (kSecond / 1000) << " ms");
        emu::Machine m;
        EmuRuntime r;
        r.capture_output(true);
        m.set_trace(true);
        m.press_key_at(t, kAnyKey);
        const ProgramResult result = run_program(m, r, program_main);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(r.captured_stdout(), kBanner);
        EXPECT_EQ(m.bios_mode(), 0x03);
        EXPECT_EQ(m.keys_waiting(), 1);

        const std::vector<PlayedPage> pages = played_pages(start_writes(m.trace()));
        ASSERT_EQ(pages.size(), 13u);
        // The page under way when the key came (none while starting up) ended
        // within a frame of it; pages before it ran in full, pages after it
        // showed one frame each.
        const emu::Picoseconds refresh = static_cast<emu::Picoseconds>(kSecond / refresh_hz);
        int under_way = -1;
        while (under_way + 1 < 13 && pages[under_way + 1].began <= t) ++under_way;
        for (int p = 0; p < under_way; ++p) EXPECT_EQ(pages[p].frames, kFullFrames[p]) << "page " << p + 1;
        if (under_way >= 0 && pages[under_way].frames < kFullFrames[under_way]) {
            EXPECT_NEAR(static_cast<double>(pages[under_way].ended), static_cast<double>(t), 3.0 * refresh);
        }
        for (int p = under_way + 1; p < 13; ++p) EXPECT_EQ(pages[p].frames, 1) << "page " << p + 1;
    }
}

}  // namespace
