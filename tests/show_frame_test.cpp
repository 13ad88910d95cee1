// The frame loop on the emulated PC: where letters are drawn and erased, the
// phase counters, the frame counts and the key test.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "emu/machine.h"
#include "platform/emu/instructions.h"
#include "platform/emu/runtime.h"
#include "show/show.h"
#include "tests/support/show_layout.h"

namespace {

constexpr int kRowBytes = 202;             // 808 pixels a row, in each plane
constexpr int kScrollableFirstRow = 64;
constexpr int kLastRowDrawn = 200;         // curve 189 + 11
constexpr uint16_t kAnyKey = 0x1C0D;       // Enter

// The pixel at linear position `pixel` of video memory (808 to a row).
uint8_t video_pixel(const emu::Machine& m, long pixel) {
    return m.plane_byte(static_cast<int>(pixel % 4), static_cast<uint16_t>(pixel / 4));
}

// Linear pixel of column c, row r of a letter drawn at (x, y) with page offset 1.
long letter_pixel(int x, int y, int c, int r) { return 4L * (1 + (y + r) * kRowBytes) + x + c; }

bool letter_is_drawn(const emu::Machine& m, int x, int y, int glyph) {
    for (int r = 0; r < kGlyphHeight; ++r)
        for (int c = 0; c < kGlyphWidth; ++c)
            if (video_pixel(m, letter_pixel(x, y, c, r)) != glyph_sources[glyph].pixels[r * 8 + c]) return false;
    return true;
}

bool box_is_clear(const emu::Machine& m, int x, int y) {
    for (int r = 0; r < kGlyphHeight; ++r)
        for (int c = 0; c < kGlyphWidth; ++c)
            if (video_pixel(m, letter_pixel(x, y, c, r)) != 0) return false;
    return true;
}

// Looks at video memory at every vertical retrace of a page. The show draws
// before wait_frame and erases after it, so at the retrace that wait_frame
// meets every letter must stand at the row its counter gives, and at the
// retrace that ends mx_set_start every box drawn before must be clear again.
class LetterProbe : public emu::FrameSink {
public:
    LetterProbe(const emu::Machine& machine, const ScriptPage& page) : m_(machine), page_(page) {}

    void on_frame(const emu::Frame&) override {
        for (int k = 0; k < kPhaseSlots; ++k) {
            if (bounce_phase[k] < 0 || bounce_phase[k] > 30) ++counter_out_of_range;
        }
        if (letters_drawn_now()) {
            if (!drawn_) {
                drawn_ = true;
                ++drawn_frames;
                rows_by_frame.emplace_back();
                for (int i = 0; i < page_.letter_count; ++i)
                    rows_by_frame.back().push_back(bounce_curve[bounce_phase[i % kPhaseSlots]]);
            }
            return;
        }
        if (drawn_) {
            for (int i = 0; i < page_.letter_count; ++i)
                if (!box_is_clear(m_, page_.letters[i].x, rows_by_frame.back()[i])) ++letters_left_behind;
            drawn_ = false;
        }
    }

    int drawn_frames = 0;
    int letters_left_behind = 0;
    int counter_out_of_range = 0;
    std::vector<std::vector<int>> rows_by_frame;  // each drawn frame: the row of every letter

private:
    bool letters_drawn_now() const {
        for (int i = 0; i < page_.letter_count; ++i) {
            const int y = bounce_curve[std::clamp<int16_t>(bounce_phase[i % kPhaseSlots], 0, 30)];
            if (!letter_is_drawn(m_, page_.letters[i].x, y, page_.letters[i].glyph)) return false;
        }
        return true;
    }

    const emu::Machine& m_;
    const ScriptPage& page_;
    bool drawn_ = false;
};

class ShowFrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.capture_output(true);
        pc_bind(&machine, &runtime);
        convert_glyphs();
        show_layout::set_layout();
        mx_allow_wrapping = 1;  // as the show's start-up: letters run on past a logical row
    }
    void TearDown() override {
        machine.set_frame_sink(nullptr);
        pc_bind(nullptr, nullptr);
    }

    // Every byte of the scrollable area's rows that letters can reach.
    bool scrollable_area_clear() const {
        for (int offset = kScrollableFirstRow * kRowBytes; offset < (kLastRowDrawn + 2) * kRowBytes; ++offset)
            for (int plane = 0; plane < 4; ++plane)
                if (machine.plane_byte(plane, static_cast<uint16_t>(offset)) != 0) return false;
        return true;
    }

    emu::Machine machine;
    EmuRuntime runtime;
};

// A page of n letters 9 columns apart, cycling through the letter set.
struct TestPage {
    explicit TestPage(int n, int16_t scroll_start = 0, int16_t end = 3) {
        for (int i = 0; i < n; ++i) {
            uint8_t glyph = static_cast<uint8_t>(1 + i % 33);
            if (glyph == kUnusedGlyph) glyph = 1;
            letters.push_back({static_cast<int16_t>(320 + 9 * i), glyph});
        }
        page = {scroll_start, end, static_cast<int16_t>(n), letters.data()};
    }
    std::vector<LetterPlacement> letters;
    ScriptPage page;
};

TEST_F(ShowFrameLoop, PhasesStartSpreadOverTheCurveAndWrapAfter30) {
    reset_phases();
    const int16_t starts[25] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 21, 22, 23, 24, 26, 27, 28, 30};
    for (int k = 0; k < 25; ++k) EXPECT_EQ(bounce_phase[k], starts[k]) << "slot " << k;

    for (int k = 0; k < 25; ++k) bounce_phase[k] = static_cast<int16_t>(20 + k % 13);  // 20..32
    wrap_phases();
    for (int k = 0; k < 25; ++k) {
        const int before = 20 + k % 13;
        EXPECT_EQ(bounce_phase[k], before > 30 ? 0 : before) << "slot " << k;
    }
}

TEST_F(ShowFrameLoop, FirstFrameDrawsEachLetterAtItsSlotsStartingRow) {
    TestPage t(25, 0, 100);
    LetterProbe probe(machine, t.page);
    machine.set_frame_sink(&probe);
    machine.press_key(kAnyKey);  // one frame only
    run_page(t.page);

    ASSERT_EQ(probe.drawn_frames, 1);
    const std::vector<int>& rows = probe.rows_by_frame[0];
    EXPECT_EQ(rows[0], 65);
    EXPECT_EQ(rows[24], 65);
    EXPECT_EQ(rows[12], 171);
    EXPECT_EQ(rows[13], 171);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 189), 0);
    EXPECT_EQ(probe.letters_left_behind, 0);
    EXPECT_EQ(machine.keys_waiting(), 1);
    EXPECT_EQ(scroll_x, 1);
    EXPECT_TRUE(scrollable_area_clear());
}

struct WholePage {
    int page;  // 0-based
    int frames;
};
void PrintTo(const WholePage& p, std::ostream* os) { *os << "page " << p.page + 1 << ", " << p.frames << " frames"; }

class ShowWholePage : public ShowFrameLoop, public ::testing::WithParamInterface<WholePage> {};

// The whole page without a key, watched frame by frame: letters drawn at their
// counters' rows and erased at the same rows, shared counters, end values.
TEST_P(ShowWholePage, PlaysEveryFrameAndLeavesNoTrace) {
    const ScriptPage& page = script_pages[GetParam().page];
    const int frames = GetParam().frames;
    LetterProbe probe(machine, page);
    machine.set_frame_sink(&probe);
    run_page(page);
    machine.set_frame_sink(nullptr);

    EXPECT_EQ(probe.drawn_frames, frames);
    EXPECT_EQ(probe.letters_left_behind, 0);
    EXPECT_EQ(probe.counter_out_of_range, 0);
    EXPECT_EQ(scroll_x, page.page_end + 1);
    EXPECT_EQ(page_end, page.page_end);
    EXPECT_TRUE(scrollable_area_clear());

    // Each frame moves every used slot one step along the curve.
    const int n = page.letter_count;
    for (size_t f = 0; f < probe.rows_by_frame.size(); ++f)
        for (int i = 0; i < n; ++i) {
            const int phase = (kPhaseStarts[i % 25] + static_cast<int>(f)) % 31;
            ASSERT_EQ(probe.rows_by_frame[f][i], bounce_curve[phase]) << "frame " << f << " letter " << i;
        }
    // Letters that share a slot always stand at the same height.
    for (const auto& rows : probe.rows_by_frame)
        for (int i = 0; i + 25 < n; ++i) ASSERT_EQ(rows[i], rows[i + 25]);
    // Slots in use advanced once per frame; the others kept their start.
    for (int k = 0; k < 25; ++k) {
        const int expected = k < n ? (kPhaseStarts[k] + frames) % 31 : kPhaseStarts[k];
        EXPECT_EQ(bounce_phase[k], expected) << "slot " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(ShowPages, ShowWholePage,
                         ::testing::Values(WholePage{0, 805},    // 48 letters: slots shared
                                           WholePage{8, 545},    // 23 letters: slots 23, 24 idle
                                           WholePage{11, 429},   // ends with letters in view
                                           WholePage{12, 426}),  // 11 letters
                         [](const auto& info) { return "Page" + std::to_string(info.param.page + 1); });

// Frames per page without a key, counted as the end tests that ran: every
// frame but a page's last asks for a key.
TEST_F(ShowFrameLoop, EveryPageRunsFromItsStartToItsEnd) {
    const int expected[13] = {805, 771, 771, 675, 663, 684, 684, 675, 545, 573, 708, 429, 426};
    machine.set_trace(true);
    int total = 0;
    for (int p = 0; p < 13; ++p) {
        machine.clear_trace();
        run_page(script_pages[p]);
        // One start-address write at the page start and one per frame.
        int starts = 0;
        for (const emu::PortWrite& w : machine.trace())
            if (w.port == 0x3D4 && (w.bits == 16 ? (w.value & 0xFF) : w.value) == 0x0C) ++starts;
        EXPECT_EQ(starts - 1, expected[p]) << "page " << p + 1;
        EXPECT_EQ(scroll_x, script_pages[p].page_end + 1);
        total += starts - 1;
    }
    EXPECT_EQ(total, 8409);
    EXPECT_TRUE(scrollable_area_clear());
}

TEST_F(ShowFrameLoop, AWaitingKeyLetsEachPageShowOneFrameAndStaysWaiting) {
    machine.press_key(kAnyKey);
    for (int p = 0; p < 13; ++p) {
        const ScriptPage& page = script_pages[p];
        LetterProbe probe(machine, page);
        machine.set_frame_sink(&probe);
        run_page(page);
        machine.set_frame_sink(nullptr);
        EXPECT_EQ(probe.drawn_frames, 1) << "page " << p + 1;
        EXPECT_EQ(probe.letters_left_behind, 0) << "page " << p + 1;
        EXPECT_EQ(scroll_x, page.scroll_start + 1) << "page " << p + 1;
    }
    EXPECT_EQ(machine.keys_waiting(), 1);
    EXPECT_TRUE(scrollable_area_clear());
}

TEST_F(ShowFrameLoop, APageEndingBeforeItStartsStillShowsOneFrame) {
    TestPage t(5, 10, 3);
    LetterProbe probe(machine, t.page);
    machine.set_frame_sink(&probe);
    run_page(t.page);
    EXPECT_EQ(probe.drawn_frames, 1);
    EXPECT_EQ(scroll_x, 11);
}

TEST_F(ShowFrameLoop, WaitFrameEndsAfterTheStartOfARetraceAndItsBusyLoop) {
    struct RetraceClock : emu::FrameSink {
        void on_frame(const emu::Frame& frame) override {
            ++retraces;
            last_start = frame.time;
        }
        int retraces = 0;
        emu::Picoseconds last_start = 0;
    } clock;
    machine.set_frame_sink(&clock);
    // Start inside a retrace: wait_frame must let it pass and meet the next one.
    while (!machine.in_vertical_retrace()) machine.advance(emu::kPicosecondsPerSecond / 100000);
    const int retraces_before = clock.retraces;
    wait_frame();
    EXPECT_EQ(clock.retraces, retraces_before + 1);
    // Then the 10000 counts, and nothing else worth a port access.
    const emu::Profile& profile = machine.profile();
    const emu::Picoseconds busy =
        profile.instructions(10000 * instructions::kBusyLoopCount + instructions::kBusyLoopSetup);
    const emu::Picoseconds poll = emu::kInDelay + profile.instructions(instructions::kPortAccess);
    EXPECT_GE(machine.now() - clock.last_start, busy);
    EXPECT_LT(machine.now() - clock.last_start, busy + 2 * poll);
}

TEST_F(ShowFrameLoop, GlyphsAreConvertedExceptTheUnusedFive) {
    for (int k = 0; k < kGlyphCount; ++k) {
        const auto* block = reinterpret_cast<const uint8_t*>(glyph_bitmaps[k]);
        ASSERT_NE(block, nullptr);
        if (k == kUnusedGlyph) {
            // Never written: the allocation's zeroes are still there.
            EXPECT_TRUE(std::all_of(block, block + kGlyphBytes, [](uint8_t b) { return b == 0; }));
            continue;
        }
        EXPECT_EQ(block[0], 2) << "glyph " << k;
        EXPECT_EQ(block[1], 12) << "glyph " << k;
        for (int plane = 0; plane < 4; ++plane)
            for (int j = 0; j < 24; ++j)
                EXPECT_EQ(block[2 + plane * 24 + j], glyph_sources[k].pixels[4 * j + plane]) << "glyph " << k;
    }
}

TEST_F(ShowFrameLoop, BackdropFillsTheSplitScreenAreaOnly) {
    draw_backdrop();
    for (int y = 0; y < kBackdropHeight; ++y)
        for (int x = 0; x < kBackdropWidth; ++x)
            ASSERT_EQ(video_pixel(machine, 808L * y + x), backdrop_image[y * kBackdropWidth + x]) << x << "," << y;
    for (int y = 0; y < kBackdropHeight; ++y)
        for (int x = kBackdropWidth; x < 808; ++x) ASSERT_EQ(video_pixel(machine, 808L * y + x), 0) << x << "," << y;
    EXPECT_TRUE(scrollable_area_clear());
}

TEST_F(ShowFrameLoop, TheBlankGlyphClearsWhateverIsUnderIt) {
    for (int x : {320, 321, 322, 323}) {
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 8; ++c) {
                const long p = letter_pixel(x, 100, c, r);
                machine.set_plane_byte(static_cast<int>(p % 4), static_cast<uint16_t>(p / 4), 0x5A);
            }
        mx_put_bitmap(static_cast<uint16_t>(x), 100, 1, glyph_bitmaps[kBlankGlyph]);
        EXPECT_TRUE(box_is_clear(machine, x, 100)) << "x " << x;
    }
}

}  // namespace
