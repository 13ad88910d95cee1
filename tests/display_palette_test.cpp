// Palette blocks on the emulated PC: DAC reads and writes, retrace pacing,
// rotation and darkening.
#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/display_fixture.h"

namespace display_test {
namespace {

// A machine whose port accesses take about 1 us, as on an ISA bus: a group of
// 61 (or 41) colours then outlasts the two scan lines of vertical retrace, so
// every pause between groups waits for the next frame and shows in the trace.
const emu::Profile isa_profile = emu::make_profile("test-isa", "a 386 on an ISA bus", 8000);
// Any gap longer than this between two traced writes, or between the last write and the return,
// counts as a pause. Ordinary port accesses of about 1 us never reach it, but waiting for the next
// frame does.
constexpr emu::Picoseconds pause_gap = 1'000'000'000;  // 1 ms: far more than a group

class DisplayPaletteTest : public ::testing::Test {
protected:
    // The machine is built from isa_profile in the initialiser list, before the body binds the
    // runtime to it. BIOS mode 13h is set before any test runs, so each test starts from the same
    // display state.
    DisplayPaletteTest() : machine(isa_profile) {
        pc_bind(&machine, &runtime);
        machine.bios_set_mode(0x13);
    }

    // Fills all 765 colour bytes, even those past count, so writes beyond the block would show as
    // changed bytes. The & 63 keeps each value to six bits. For example, seed 3 gives 3 for i=0, 8
    // for i=1 and (3+15+1)&63 = 19 for i=3.
    std::unique_ptr<PaletteBlock> block(uint8_t first, uint8_t count, uint8_t seed) {
        auto b = std::make_unique<PaletteBlock>();
        b->first = first;
        b->count = count;
        for (int i = 0; i < 3 * 255; ++i) {
            b->colours[i] = static_cast<uint8_t>((seed + 5 * i + i / 3) & 63);
        }
        return b;
    }

    // Converts the machine's write trace into Out records (port, value, width), so a whole run can
    // be compared with a vector built from out8/out16.
    std::vector<Out> outs() const {
        std::vector<Out> result;
        for (const emu::PortWrite& w : machine.trace()) {
            result.push_back({w.port, w.value, w.bits});
        }
        return result;
    }

    // Discards any earlier trace, so outs() and pauses_after() see only the writes made after this
    // call.
    void start_trace() {
        machine.set_trace(true);
        machine.clear_trace();
    }

    // The colours (1-based) after which the writer paused: a gap in the trace
    // between two colours, or between the last write and the return.
    std::vector<int> pauses_after() const {
        // Each colour begins with a write to the index port 3C8h, so counting those writes gives
        // the 1-based number of the colour in progress when a gap appears.
        std::vector<int> colours;
        const std::vector<emu::PortWrite>& trace = machine.trace();
        int colour = 0;
        for (size_t i = 0; i < trace.size(); ++i) {
            if (trace[i].port == 0x3C8) {
                ++colour;
            }
            // The last write has no successor, so its gap is measured up to the current time. This
            // is how a wait after the final colour shows up, as in the SixtyOne case.
            const emu::Picoseconds next = i + 1 < trace.size() ? trace[i + 1].time : machine.now();
            if (next - trace[i].time > pause_gap) {
                colours.push_back(colour);
            }
        }
        return colours;
    }

    // Reads the DAC entry by entry: 256 triples, 768 bytes, with red, green and blue of entry 0
    // first.
    std::vector<uint8_t> dac() const {
        std::vector<uint8_t> all;
        for (int entry = 0; entry < 256; ++entry) {
            for (int c = 0; c < 3; ++c) {
                all.push_back(machine.dac_component(static_cast<uint8_t>(entry), c));
            }
        }
        return all;
    }

    // Declared before runtime, so it is constructed first and can be bound in the constructor
    // body.
    emu::Machine machine;
    EmuRuntime runtime;
};

// --- Writing ---------------------------------------------------------------------

TEST_F(DisplayPaletteTest, WritesTheIndexBeforeEveryColourAndWrapsAt256) {
    // Ten colours from entry 250 cover entries 250 to 255 and then wrap to 0 to 3. The expected
    // index is therefore (250 + i) & 255.
    auto b = block(250, 10, 3);
    start_trace();
    mx_put_palette(b.get());
    // An index write comes before every triple rather than relying on the DAC's auto-increment.
    // The trace must hold exactly these writes and no others.
    std::vector<Out> expected;
    for (int i = 0; i < 10; ++i) {
        expected.push_back(out8(0x3C8, static_cast<uint16_t>((250 + i) & 255)));
        for (int c = 0; c < 3; ++c) {
            expected.push_back(out8(0x3C9, b->colours[3 * i + c]));
        }
    }
    EXPECT_EQ(outs(), expected);
    for (int i = 0; i < 10; ++i) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(machine.dac_component(static_cast<uint8_t>(250 + i), c), b->colours[3 * i + c]);
        }
    }
}

// pauses_after lists the colour numbers after which the writer should wait for the next retrace.
struct PacingCase {
    const char* name;
    uint8_t count;
    bool darkened;
    std::vector<int> pauses_after;
};

class DisplayPacingTest : public DisplayPaletteTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(DisplayPacingTest, PausesForTheRetraceAfterEveryFullGroup) {
    const PacingCase& c = GetParam();
    auto b = block(0, c.count, 1);
    start_trace();
    if (c.darkened) {
        // The darkened writer takes groups of 41 colours instead of 61, which the Darkened cases
        // below reflect.
        mx_put_darkened_palette(b.get(), 250);
    } else {
        mx_put_palette(b.get());
    }
    EXPECT_EQ(pauses_after(), c.pauses_after);
}

// The writer pauses after every full group, including one that ends the block. For example, 255
// plain colours make 4 groups of 61 plus 11 (pauses at 61, 122, 183 and 244), and 255 darkened
// colours make 6 groups of 41 plus 9 (pauses at 41 through 246).
INSTANTIATE_TEST_SUITE_P(
    DisplayGroups, DisplayPacingTest,
    ::testing::Values(PacingCase{"One", 1, false, {}},
                      PacingCase{"Sixty", 60, false, {}},
                      PacingCase{"SixtyOne", 61, false, {61}},
                      PacingCase{"SixtyTwo", 62, false, {61}},
                      PacingCase{"OneTwentyTwo", 122, false, {61, 122}},
                      PacingCase{"Full", 255, false, {61, 122, 183, 244}},
                      PacingCase{"DarkenedForty", 40, true, {}},
                      PacingCase{"DarkenedFortyOne", 41, true, {41}},
                      PacingCase{"DarkenedEightyTwo", 82, true, {41, 82}},
                      PacingCase{"DarkenedFull", 255, true, {41, 82, 123, 164, 205, 246}}),
    [](const auto& info) { return std::string(info.param.name); });

// Colours are written from the start of the first vertical retrace after the
// call, wherever the beam was: a retrace already under way is let pass, as it
// may end before the first group is out.
TEST_F(DisplayPaletteTest, WritesBeginAtTheStartOfTheNextRetrace) {
    // Every block writer must obey the same start rule, so all four are driven through one
    // function-pointer table.
    struct Case {
        const char* name;
        void (*write)(PaletteBlock*);
    };
    // The raw writer takes triples, a count and a first entry. Here it writes 10 colours from
    // entry 5.
    const Case writes[] = {
        {"put_palette", [](PaletteBlock* b) { mx_put_palette(b); }},
        {"put_darkened_palette", [](PaletteBlock* b) { mx_put_darkened_palette(b, 250); }},
        {"put_raw_palette", [](PaletteBlock* b) { mx_put_raw_palette(b->colours, 10, 5); }},
        {"put_palette_at", [](PaletteBlock* b) { mx_put_palette_at(b, 16); }},
    };
    auto b = block(0, 10, 1);
    for (const Case& c : writes) {
        for (const Moment& moment : call_moments) {
            SCOPED_TRACE(::testing::Message() << c.name << " called " << moment.name);
            // beam_to puts the beam at the named point of the frame. The returned clock is then
            // used to judge when the first write landed.
            const RetraceClock clock = beam_to(machine, moment);
            start_trace();
            const emu::Picoseconds called = machine.now();
            c.write(b.get());
            ASSERT_FALSE(machine.trace().empty());
            const emu::PortWrite& first = machine.trace().front();
            EXPECT_EQ(first.port, 0x3C8);
            // Bit 3 of the input status latched with the first write must show the vertical
            // retrace.
            EXPECT_NE(first.input_status & 0x08, 0) << "outside the vertical retrace";
            // Passes only if the first write comes at the start of the first retrace after the
            // call. A retrace already running at the call does not count.
            EXPECT_TRUE(clock.at_next_retrace_start(called, first.time));
        }
    }
}

TEST_F(DisplayPaletteTest, EmptyWritesTouchNothingAndDoNotWait) {
    // A count of 0, so none of the writers has a colour to send.
    auto b = block(7, 0, 1);
    uint8_t triples[3] = {1, 2, 3};
    start_trace();
    const emu::Picoseconds before = machine.now();
    mx_put_palette(b.get());
    mx_put_darkened_palette(b.get(), 200);
    mx_put_raw_palette(triples, 0, 5);
    mx_put_palette_at(b.get(), 9);
    EXPECT_TRUE(outs().empty());
    // An unchanged clock shows that none of the empty writes waited for a retrace.
    EXPECT_EQ(machine.now(), before);
    // Even with nothing to write, put_palette_at still stores the new first entry, 9.
    EXPECT_EQ(b->first, 9);
}

// The smallest block each writer takes, at the last entry and at the first:
// exactly that colour changes on the DAC, its neighbours (across the wrap at
// 256 too) keep theirs.
TEST_F(DisplayPaletteTest, OneColourBlocksChangeOnlyTheirEntry) {
    struct Case {
        const char* name;
        void (*write)(PaletteBlock*);
        uint8_t entry;
        uint8_t expected[3];
    };
    // Level 251 takes 4 from each component: 10, 20, 30 become 6, 16, 26. A first entry of 1FFh
    // keeps only its low byte, giving entry 255. put_palette_at moves the block from entry 255 to
    // entry 0.
    const Case cases[] = {
        {"put_palette", [](PaletteBlock* b) { mx_put_palette(b); }, 255, {10, 20, 30}},
        {"put_darkened_palette", [](PaletteBlock* b) { mx_put_darkened_palette(b, 251); }, 255, {6, 16, 26}},
        {"put_raw_palette", [](PaletteBlock* b) { mx_put_raw_palette(b->colours, 1, 0x1FF); }, 255, {10, 20, 30}},
        {"put_palette_at", [](PaletteBlock* b) { mx_put_palette_at(b, 0); }, 0, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt in each case because put_palette_at changes b->first.
        auto b = block(255, 1, 0);
        b->colours[0] = 10;
        b->colours[1] = 20;
        b->colours[2] = 30;
        // A block holds at most 255 colours, so grey covers entries 0 to 254 and entry 255 is set
        // on its own. Every neighbour then holds a known 33.
        auto grey = block(0, 255, 0);
        std::fill(std::begin(grey->colours), std::end(grey->colours), 33);
        mx_put_palette(grey.get());
        mx_set_colour(255, 33, 33, 33);
        std::vector<uint8_t> expected = dac();
        // The snapshot differs from the DAC only in the target triple, so any stray write by the
        // writer makes the comparison fail.
        std::copy(c.expected, c.expected + 3, expected.begin() + 3 * c.entry);

        c.write(b.get());
        EXPECT_EQ(dac(), expected);
    }
}

TEST_F(DisplayPaletteTest, SetColourWritesOneColourAtOnce) {
    start_trace();
    // Only the low byte of each argument reaches the ports: index 1FEh becomes FEh and red 101h
    // becomes 1.
    mx_set_colour(0x1FE, 0x101, 2, 63);
    EXPECT_EQ(outs(), (std::vector<Out>{out8(0x3C8, 0xFE), out8(0x3C9, 1), out8(0x3C9, 2),
                                        out8(0x3C9, 63)}));
    EXPECT_EQ(machine.dac_component(0xFE, 0), 1);
    EXPECT_EQ(machine.dac_component(0xFE, 2), 63);
}

TEST_F(DisplayPaletteTest, PutPaletteAtMovesTheBlock) {
    auto b = block(0, 20, 4);
    // Index 110h keeps only its low byte, so the block moves to entry 16 and its first field is
    // rewritten to match.
    mx_put_palette_at(b.get(), 0x110);
    EXPECT_EQ(b->first, 16);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(machine.dac_component(static_cast<uint8_t>(16 + i), 1), b->colours[3 * i + 1]);
    }
}

// --- Reading ---------------------------------------------------------------------

TEST_F(DisplayPaletteTest, GetThenPutRestoresTheColours) {
    auto original = block(0, 255, 11);
    mx_put_palette(original.get());
    auto saved = std::make_unique<PaletteBlock>();
    // The arguments are block, count and first entry. The header and 765 colour bytes are filled
    // from entries 0 to 254.
    mx_get_palette(saved.get(), 255, 0);
    EXPECT_EQ(saved->first, 0);
    EXPECT_EQ(saved->count, 255);
    EXPECT_EQ(std::vector<uint8_t>(saved->colours, saved->colours + 765),
              std::vector<uint8_t>(original->colours, original->colours + 765));

    // A different seed overwrites entries 0 to 254, so the restore below is visible.
    auto other = block(0, 255, 40);
    mx_put_palette(other.get());
    mx_put_palette(saved.get());
    const std::vector<uint8_t> now = dac();
    // Only entries 0 to 254 are compared, since a block cannot hold entry 255.
    EXPECT_EQ(std::vector<uint8_t>(now.begin(), now.begin() + 765),
              std::vector<uint8_t>(original->colours, original->colours + 765));
}

TEST_F(DisplayPaletteTest, EmptyReadStoresTheHeaderAndWaits) {
    auto b = block(1, 1, 1);
    const std::vector<uint8_t> colours(b->colours, b->colours + 765);
    start_trace();
    // The first entry 1C8h keeps its low byte, C8h. A count of 0 reads no colours.
    mx_get_palette(b.get(), 0, 0x1C8);
    EXPECT_EQ(b->first, 0xC8);
    EXPECT_EQ(b->count, 0);
    EXPECT_EQ(std::vector<uint8_t>(b->colours, b->colours + 765), colours);
    // Even with nothing to read, the call returns inside a vertical retrace.
    EXPECT_TRUE(machine.in_vertical_retrace());
    // The only write is the read index to port 3C7h.
    EXPECT_EQ(outs(), std::vector<Out>{out8(0x3C7, 0xC8)});
}

// A block holds at most 255 colours: a larger count, from the first one past
// the block on, is read as 255, never past the block's end (the block here is
// exactly sizeof(PaletteBlock) on the heap).
TEST_F(DisplayPaletteTest, CountAbove255IsClampedToTheBlock) {
    for (const uint16_t count : {256, 300, 0xFFFF}) {
        SCOPED_TRACE(count);
        auto b = std::make_unique<PaletteBlock>();
        mx_get_palette(b.get(), count, 10);
        EXPECT_EQ(b->first, 10);
        EXPECT_EQ(b->count, 255);
        // The 255th colour is entry (10 + 254) & 255 = 8. The cast shows that a read also wraps at
        // 256.
        EXPECT_EQ(b->colours[764], machine.dac_component(static_cast<uint8_t>(10 + 254), 2));
    }
}

// The smallest read: one colour, the last entry, into a block or bare triples.
TEST_F(DisplayPaletteTest, ReadsOneColour) {
    // Entries 254 and 0 get different colours, so reading the wrong neighbour of 255 would be
    // caught.
    mx_set_colour(254, 1, 2, 3);
    mx_set_colour(255, 61, 62, 63);
    mx_set_colour(0, 4, 5, 6);
    auto b = block(0, 0, 9);
    // Only the first triple of the block may change. The other 762 bytes keep the pattern from
    // seed 9.
    std::vector<uint8_t> expected(b->colours, b->colours + 765);
    expected[0] = 61;
    expected[1] = 62;
    expected[2] = 63;
    mx_get_palette(b.get(), 1, 0x1FF);
    EXPECT_EQ(b->first, 255);
    EXPECT_EQ(b->count, 1);
    EXPECT_EQ(std::vector<uint8_t>(b->colours, b->colours + 765), expected);
    // The 0xEE sentinels show that the raw read stores exactly 3 bytes for one colour.
    uint8_t raw[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    mx_get_raw_palette(raw, 1, 255);
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + 6), (std::vector<uint8_t>{61, 62, 63, 0xEE, 0xEE, 0xEE}));
}

TEST_F(DisplayPaletteTest, RawVariantsCoverAll256Entries) {
    std::vector<uint8_t> triples(3 * 256);
    for (size_t i = 0; i < triples.size(); ++i) {
        triples[i] = static_cast<uint8_t>((i * 7 + 3) & 63);
    }
    // A count of 256 covers the whole DAC. First entry 100h keeps its low byte, so writing starts
    // at entry 0.
    mx_put_raw_palette(triples.data(), 256, 0x100);
    EXPECT_EQ(dac(), triples);

    std::vector<uint8_t> read(3 * 256, 0xEE);
    // Reading all 256 entries from 128 returns entries 128 to 255 first, then wraps to 0 to 127.
    // Hence the two half comparisons.
    mx_get_raw_palette(read.data(), 256, 128);
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + 384),
              std::vector<uint8_t>(triples.begin() + 384, triples.end()));
    EXPECT_EQ(std::vector<uint8_t>(read.begin() + 384, read.end()),
              std::vector<uint8_t>(triples.begin(), triples.begin() + 384));
}

// --- Darkening -------------------------------------------------------------------

struct DarkenCase {
    const char* name;
    uint16_t level;
    std::vector<uint8_t> source;    // triples
    std::vector<uint8_t> expected;  // triples
    // In every case listed, the low byte equals the OR of all darkened components (for example
    // 59|4|1 = 3Fh) and is zero when everything turns black. The high byte equals the green of the
    // last darkened colour.
    uint16_t result;
};

class DisplayDarkenTest : public DisplayPaletteTest, public ::testing::WithParamInterface<DarkenCase> {};

TEST_P(DisplayDarkenTest, SubtractsTheLevelsAmountAndReportsWhatIsLeft) {
    const DarkenCase& c = GetParam();
    // Count is taken from the case, first entry 33. The destination must copy both into its
    // header.
    auto source = block(33, static_cast<uint8_t>(c.source.size() / 3), 0);
    std::copy(c.source.begin(), c.source.end(), source->colours);
    const std::vector<uint8_t> source_bytes(source->colours, source->colours + 765);
    // A block pre-filled with seed 9 shows that darkening overwrites the header and the triples.
    auto destination = block(0, 0, 9);
    EXPECT_EQ(mx_darken_palette(source.get(), destination.get(), c.level), c.result);
    EXPECT_EQ(destination->first, 33);
    EXPECT_EQ(destination->count, c.source.size() / 3);
    EXPECT_EQ(std::vector<uint8_t>(destination->colours, destination->colours + c.expected.size()),
              c.expected);
    // Darkening into another block must leave the source bytes unchanged.
    EXPECT_EQ(std::vector<uint8_t>(source->colours, source->colours + 765), source_bytes);

    // In place, each component is read before it is written.
    EXPECT_EQ(mx_darken_palette(source.get(), source.get(), c.level), c.result);
    EXPECT_EQ(std::vector<uint8_t>(source->colours, source->colours + c.expected.size()),
              c.expected);
}

// Across these cases each component loses 127 minus the low seven bits of the level, stopping at
// 0. For level 251, 251 & 127 = 123 and 127 - 123 = 4, so 63 becomes 59 and 3 becomes 0. Levels
// 127 and 255 take nothing, and 0 and 128 take 127.
INSTANTIATE_TEST_SUITE_P(
    DisplayLevels, DisplayDarkenTest,
    ::testing::Values(
        DarkenCase{"Level255Copies", 255, {63, 0, 17, 5, 6, 7}, {63, 0, 17, 5, 6, 7}, 0x063F},
        DarkenCase{"Level251Takes4", 251, {63, 3, 4, 8, 5, 2}, {59, 0, 0, 4, 1, 0}, 0x013F},
        DarkenCase{"Level191BlackensSixBits", 191, {63, 63, 63, 1, 2, 3}, {0, 0, 0, 0, 0, 0}, 0},
        DarkenCase{"Level127LikeLevel255", 127, {63, 1, 2}, {63, 1, 2}, 0x013F},
        DarkenCase{"Level128Takes127", 128, {63, 63, 63}, {0, 0, 0}, 0},
        DarkenCase{"Level0Takes127", 0, {63, 63, 63}, {0, 0, 0}, 0},
        DarkenCase{"HighByteOfLevelIgnored", 0x1FF, {10, 20, 30}, {10, 20, 30}, 0x141E},
        DarkenCase{"OnlyGreenOne", 255, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 0}, 0x0101},
        DarkenCase{"OnlyBlueOne", 255, {0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 1}, 0x0001},
        DarkenCase{"EmptyBlock", 255, {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Darkening on the way to the DAC writes exactly what darkening into a block and
// writing that block would; only the pacing differs.
TEST_F(DisplayPaletteTest, PutDarkenedEqualsDarkenThenPut) {
    for (const uint16_t level : {255, 251, 200, 130, 128, 60}) {
        SCOPED_TRACE(level);
        // The seed also varies with the level, so each pass writes different colours.
        auto b = block(100, 200, static_cast<uint8_t>(level));
        const std::vector<uint8_t> colours(b->colours, b->colours + 765);
        start_trace();
        mx_put_darkened_palette(b.get(), level);
        const std::vector<Out> direct = outs();
        const std::vector<uint8_t> direct_dac = dac();
        // The direct writer darkens on the way out and leaves the block itself unchanged.
        EXPECT_EQ(std::vector<uint8_t>(b->colours, b->colours + 765), colours);

        auto darkened = block(0, 0, 0);
        mx_darken_palette(b.get(), darkened.get(), level);
        start_trace();
        mx_put_palette(darkened.get());
        // outs() compares only ports, values and widths, not times. The different grouping of the
        // two writers therefore does not affect the comparison.
        EXPECT_EQ(outs(), direct);
        EXPECT_EQ(dac(), direct_dac);
    }
}

// --- Rotation --------------------------------------------------------------------

// Three colours, two (the smallest block that moves) and one.
TEST_F(DisplayPaletteTest, RotatesTowardsEitherEnd) {
    // A non-zero direction moves each colour one place towards the start, with the first wrapping
    // to the end. A zero direction moves them towards the end.
    struct Case {
        uint16_t direction;
        std::vector<uint8_t> block;  // triples
        std::vector<uint8_t> expected;
    };
    // A B C = (1,2,3) (4,5,6) (7,8,9)
    const Case cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {4, 5, 6, 7, 8, 9, 1, 2, 3}},      // B C A
        {0x100, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {4, 5, 6, 7, 8, 9, 1, 2, 3}},  // any non-zero direction
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {7, 8, 9, 1, 2, 3, 4, 5, 6}},      // C A B
        {1, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3}},                        // A B: B A either way
        {0, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 1, 2, 3}},
        {1, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        const uint8_t count = static_cast<uint8_t>(c.block.size() / 3);
        SCOPED_TRACE(::testing::Message() << count << " colours, direction " << c.direction);
        // The first entry of 5 must survive rotation, along with the count.
        auto b = block(5, count, 0);
        std::copy(c.block.begin(), c.block.end(), b->colours);
        mx_rotate_palette(b.get(), c.direction);
        EXPECT_EQ(std::vector<uint8_t>(b->colours, b->colours + c.block.size()), c.expected);
        EXPECT_EQ(b->first, 5);
        EXPECT_EQ(b->count, count);
        // A fresh block with the same arguments gives the pattern byte just past the colours, so a
        // rotation that touched one more triple would show.
        EXPECT_EQ(b->colours[c.block.size()], block(5, count, 0)->colours[c.block.size()])
            << "past the block: untouched";

        std::vector<uint8_t> raw = c.block;
        // The raw variant takes triples, direction and count, in that order.
        mx_rotate_raw_palette(raw.data(), c.direction, count);
        EXPECT_EQ(raw, c.expected);
    }
}

TEST_F(DisplayPaletteTest, RotationsUndoEachOther) {
    // Count 0 and count 1 must leave the bytes unchanged. Count 2 swaps two colours. Count 255 is
    // the full block.
    for (const uint8_t count : {0, 1, 2, 255}) {
        SCOPED_TRACE(count);
        auto b = block(0, count, 21);
        const std::vector<uint8_t> original(b->colours, b->colours + 765);
        mx_rotate_palette(b.get(), 1);
        mx_rotate_palette(b.get(), 0);
        EXPECT_EQ(std::vector<uint8_t>(b->colours, b->colours + 765), original);
        // Rotating count times by one place returns every colour to its starting slot.
        for (int i = 0; i < count; ++i) {
            mx_rotate_palette(b.get(), 1);
        }
        EXPECT_EQ(std::vector<uint8_t>(b->colours, b->colours + 765), original);
    }
}

}  // namespace
}  // namespace display_test
