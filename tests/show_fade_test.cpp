// The palette fades on the emulated PC: which palettes reach the DAC, in which
// order, and what stays on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "emu/machine.h"
#include "platform/emu/runtime.h"
#include "show/show.h"
#include "tests/support/dac_trace.h"
#include "tests/support/show_layout.h"

namespace {

using show_test::all_black;
using show_test::darkened;
using show_test::dac_writes;
using show_test::DacWrite;

// Each test gets its own emulated machine and runtime, bound by SetUp and unbound by TearDown, so
// no pointer to this fixture's members outlives the test.
class ShowFades : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.capture_output(true);
        pc_bind(&machine, &runtime);
        show_layout::set_mode();
    }
    void TearDown() override { pc_bind(nullptr, nullptr); }

    // Loads the show's palette and saves colours 0-254, as start-up does.
    void save_show_palette() {
        load_palette_table();
        // Reads back 255 colours from index 0, leaving colour 255 out of the saved palette the
        // fades work from.
        mx_get_palette(&saved_palette, 255, 0);
    }
    // A saved palette of 255 colours whose components are all `value`.
    void save_flat_palette(uint8_t value) {
        saved_palette.first = 0;
        saved_palette.count = 255;
        // Filling the whole colours array means any entry a test sets afterwards is the only
        // non-zero component.
        std::fill(std::begin(saved_palette.colours), std::end(saved_palette.colours), value);
    }
    // Tracing is switched on and then cleared before the fade runs, so the returned DAC writes are
    // exactly the ones this fade made.
    std::vector<DacWrite> traced(void (*fade)()) {
        machine.set_trace(true);
        machine.clear_trace();
        fade();
        machine.set_trace(false);
        return dac_writes(machine.trace());
    }

    emu::Machine machine;
    EmuRuntime runtime;
};

TEST_F(ShowFades, PaletteTableGoesToTheDacWhole) {
    load_palette_table();
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(machine.dac_component(static_cast<uint8_t>(i), c), palette_table[3 * i + c]) << "colour " << i;
    // Once the table is loaded, reading 255 colours back must give the table's first 3 * 255 bytes
    // unchanged.
    mx_get_palette(&saved_palette, 255, 0);
    EXPECT_EQ(saved_palette.first, 0);
    EXPECT_EQ(saved_palette.count, 255);
    EXPECT_TRUE(std::equal(palette_table, palette_table + 3 * 255, saved_palette.colours));
}

TEST_F(ShowFades, ShowPaletteFadesOutInFifteenStepsAndBackIn) {
    save_show_palette();
    const std::vector<DacWrite> out = traced(fade_out);
    ASSERT_EQ(out.size(), 15u);
    for (int k = 0; k < 15; ++k) {
        EXPECT_EQ(out[k].first, 0);
        // Step k darkens every component by 4 * (k + 1): step 0 by 4, step 14 by 60.
        EXPECT_EQ(out[k].colours, darkened(palette_table, 255, 4 * (k + 1))) << "step " << k;
        EXPECT_FALSE(all_black(out[k].colours));
    }
    // fade_level is expected to start at 251 and drop 4 for each palette written: 251 - 15 * 4 =
    // 191.
    EXPECT_EQ(fade_steps, 15);
    EXPECT_EQ(fade_level, 191);
    // The largest component is 63, and 63 - 60 = 3, so the last step still shows something but no
    // more than 3.
    for (const auto& c : out.back().colours) EXPECT_LE(*std::max_element(c.begin(), c.end()), 3);

    const std::vector<DacWrite> in = traced(fade_in);
    ASSERT_EQ(in.size(), 15u);
    // Fading in replays the fade-out palettes in reverse, ending at amount 4, and the level climbs
    // back to 251.
    for (int k = 0; k < 15; ++k) EXPECT_EQ(in[k].colours, out[14 - k].colours) << "step " << k;
    EXPECT_EQ(fade_level, 251);

    // What the pages play on: the table with 4 off, and colour 255 untouched.
    for (int i = 0; i < 255; ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(machine.dac_component(static_cast<uint8_t>(i), c), std::max(0, palette_table[3 * i + c] - 4))
                << "colour " << i;
    // Colour 255 is never among the 255 colours a fade writes, so it keeps the 63 set by the load.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(machine.dac_component(255, c), 63);
}

TEST_F(ShowFades, FadeOutAfterFadeInStartsAgainFromFullBrightness) {
    save_show_palette();
    fade_out();
    fade_in();
    const std::vector<DacWrite> again = traced(fade_out);
    ASSERT_EQ(again.size(), 15u);
    // The first step after a fade in darkens by 4 again, which is what is already on the DAC.
    EXPECT_EQ(again[0].colours, darkened(palette_table, 255, 4));  // equals what is shown already
    EXPECT_EQ(fade_level, 191);
}

struct SmallPalette {
    uint8_t largest;
    int steps;
    int level;
};
void PrintTo(const SmallPalette& p, std::ostream* os) { *os << "largest component " << int(p.largest); }

// Runs the fade tests over saved palettes whose one non-zero component is `largest`.
class ShowSmallPaletteFades : public ShowFades, public ::testing::WithParamInterface<SmallPalette> {};

TEST_P(ShowSmallPaletteFades, WriteOnlyPalettesThatAreNotBlack) {
    const SmallPalette p = GetParam();
    save_flat_palette(0);
    saved_palette.colours[3 * 100 + 1] = p.largest;  // one green component
    std::vector<DacWrite> out = traced(fade_out);
    EXPECT_EQ(static_cast<int>(out.size()), p.steps);
    EXPECT_EQ(fade_steps, p.steps);
    EXPECT_EQ(fade_level, p.level);
    for (const DacWrite& w : out) EXPECT_FALSE(all_black(w.colours));

    std::vector<DacWrite> in = traced(fade_in);
    ASSERT_EQ(static_cast<int>(in.size()), p.steps);
    // With a single step, fade in's only palette must be the same as fade out's only palette.
    if (p.steps == 1) {
        EXPECT_EQ(in[0].colours, out[0].colours);
    }
}

// A step is written only if some component stays above zero. For 4, 4 - 4 = 0, so nothing is
// written and the level stays at 251. For 5, one step leaves 1 and the level is 247. For 9, two
// steps leave 1 and the level is 243.
INSTANTIATE_TEST_SUITE_P(ShowLargest, ShowSmallPaletteFades,
                         ::testing::Values(SmallPalette{0, 0, 251}, SmallPalette{4, 0, 251},
                                           SmallPalette{5, 1, 247}, SmallPalette{9, 2, 243}),
                         [](const auto& info) { return "Max" + std::to_string(info.param.largest); });

// The whole start-up and shutdown: the palette load, two fades out and one in,
// none of them black, and colour 255 written once, by the load.
TEST(ShowStartupFades, WholeRunWritesTheLoadAndFortyFivePalettes) {
    emu::Machine machine;
    EmuRuntime runtime;
    runtime.capture_output(true);
    machine.set_trace(true);
    machine.press_key(0x1C0D);
    run_program(machine, runtime, program_main);
    const std::vector<DacWrite> writes = dac_writes(machine.trace());
    // One 256-colour load is followed by three fades of 15 palettes each.
    ASSERT_EQ(writes.size(), 1u + 45u);
    EXPECT_EQ(writes[0].first, 0);
    ASSERT_EQ(writes[0].colours.size(), 256u);
    // An amount of 0 means the load writes the table exactly as stored.
    EXPECT_EQ(writes[0].colours, darkened(palette_table, 256, 0));
    for (size_t k = 1; k < writes.size(); ++k) {
        EXPECT_EQ(writes[k].first, 0);
        EXPECT_EQ(writes[k].colours.size(), 255u) << "palette " << k;  // never colour 255
        EXPECT_FALSE(all_black(writes[k].colours)) << "palette " << k;
    }
    // Fade out, fade in, fade out: amounts 4..60, 60..4, 4..60.
    for (int k = 0; k < 15; ++k) {
        EXPECT_EQ(writes[1 + k].colours, darkened(palette_table, 255, 4 * (k + 1)));
        // The fade in runs from 60 down to 4: k = 0 gives 60, k = 14 gives 4.
        EXPECT_EQ(writes[16 + k].colours, darkened(palette_table, 255, 60 - 4 * k));
        EXPECT_EQ(writes[31 + k].colours, darkened(palette_table, 255, 4 * (k + 1)));
    }
    // This test has no fixture TearDown, so it unbinds the locals itself before they go out of
    // scope.
    pc_bind(nullptr, nullptr);
}

}  // namespace
