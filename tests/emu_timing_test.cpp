// Display timing, input status 1, the virtual clock, skip-ahead, keys and stop.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "emu/machine.h"
#include "tests/support/emu_modes.h"

namespace {

using emu::Machine;
using emu::Picoseconds;

constexpr uint16_t kSeq = 0x3C4, kMisc = 0x3C2, kCrtc = 0x3D4, kCrtcData = 0x3D5, kStatus = 0x3DA;
constexpr uint8_t kRetrace = 0x08, kDisabled = 0x01;
constexpr Picoseconds kMs = 1'000'000'000;
constexpr int kLoopInstructions = 3;  // a polling loop's pass besides its IN: TEST, Jcc and a MOV

using emu_test::kShowMode;
using emu_test::set_unchained_mode;
const std::vector<std::pair<uint8_t, uint8_t>> k240Mode = {
    {0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC},
    {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}};
const std::vector<std::pair<uint8_t, uint8_t>> k360x480Mode = {
    {0x00, 0x6B}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x8E}, {0x04, 0x5E}, {0x05, 0x8A},
    {0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x40}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF},
    {0x13, 0x2D}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}};

// Reads the status until bit 3 is 0 and then until it is 1; returns the reads.
int wait_for_retrace(Machine& m) {
    int reads = 0;
    while (++reads, m.in8(kStatus) & kRetrace) {}
    while (++reads, !(m.in8(kStatus) & kRetrace)) {}
    return reads;
}

struct TimingCase {
    const char* name;
    uint8_t misc;
    const std::vector<std::pair<uint8_t, uint8_t>>* pairs;
    double hz;
    int lines, displayed, retrace_lines, line_dots, blank_char;
};

class EmuFrameTiming : public ::testing::TestWithParam<TimingCase> {};

// Walks the beam through a whole frame in steps of one dot-accurate line and
// checks both status bits on every line, and the frame rate between two
// retrace starts found by polling.
TEST_P(EmuFrameTiming, StatusBitsOverAWholeFrameAndTheRefreshRate) {
    const TimingCase& c = GetParam();
    Machine m;
    set_unchained_mode(m, c.misc, *c.pairs);
    EXPECT_NEAR(m.refresh_hz(), c.hz, 0.005);

    wait_for_retrace(m);
    Picoseconds first = m.now();
    wait_for_retrace(m);
    Picoseconds period = m.now() - first;
    EXPECT_NEAR(static_cast<double>(period), 1e12 / m.refresh_hz(), emu::kInDelay) << c.name;

    // Go to the start of line 0, then sample each line early in its active
    // part and late in its horizontal blanking.
    while (m.scan_line() != 0) m.advance(1'000'000);
    const double dot_ps = 1e12 / (c.misc == 0xE7 ? 28.322e6 : 25.175e6);
    Picoseconds line0 = m.now();  // within the first microsecond of line 0
    int retrace = 0, disabled_active = 0, blank_seen = 0;
    for (int line = 0; line < c.lines; ++line) {
        Picoseconds start = line0 + static_cast<Picoseconds>(line * c.line_dots * dot_ps);
        m.advance(start + 40 * static_cast<Picoseconds>(dot_ps) - m.now());  // dot 40: active
        uint8_t active = m.input_status();
        m.advance(start + static_cast<Picoseconds>((c.blank_char + 5) * 8 * dot_ps) - m.now());  // blanking
        uint8_t late = m.input_status();
        if (active & kRetrace) ++retrace;
        if (active & kDisabled) ++disabled_active;
        if (late & kDisabled) ++blank_seen;
        EXPECT_EQ(active & kRetrace, late & kRetrace) << "line " << line;
    }
    EXPECT_EQ(retrace, c.retrace_lines) << c.name;
    EXPECT_EQ(disabled_active, c.lines - c.displayed) << c.name;
    EXPECT_EQ(blank_seen, c.lines) << "horizontal blanking on every line, " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    EmuModes, EmuFrameTiming,
    ::testing::Values(TimingCase{"show 320x200", 0xE3, &kShowMode, 70.086, 449, 400, 2, 800, 80},
                      TimingCase{"320x240", 0xE3, &k240Mode, 59.71, 527, 480, 2, 800, 80},
                      TimingCase{"360x480", 0xE7, &k360x480Mode, 59.98, 527, 480, 2, 896, 90}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(EmuSkipAhead, PollingAnUnchangedStatusCostsAFewReads) {
    Machine m;
    set_unchained_mode(m, 0xE3, kShowMode);
    wait_for_retrace(m);
    // From the start of a retrace to the next one: the status changes twice
    // per displayed line; each change may cost three reads, not the 14000
    // reads that 14 ms of 1 us polls would be.
    int reads = wait_for_retrace(m);
    EXPECT_LT(reads, 3 * (2 * 400 + 4));
    // In the vertical blanking the status holds for 12 lines: a wait there
    // is a handful of reads.
    while (m.scan_line() < 400 || m.scan_line() > 405) m.advance(10'000'000);
    reads = 0;
    while (++reads, !(m.in8(kStatus) & kRetrace)) {}
    EXPECT_LE(reads, 3);
    EXPECT_TRUE(m.in_vertical_retrace());
}

TEST(EmuSkipAhead, ALoopSeesTheChangeAtTheSamePollAsWithoutSkipping) {
    // The skip must land on the poll grid: the first poll at or after the
    // retrace start, so one poll earlier the retrace had not begun.
    Machine skipped;
    set_unchained_mode(skipped, 0xE3, kShowMode);
    skipped.advance(3 * kMs);
    Picoseconds start = skipped.now();
    while (!(skipped.in8(kStatus) & kRetrace)) {}
    Picoseconds seen = skipped.now();
    const Picoseconds poll = emu::kInDelay;
    EXPECT_EQ((seen - start) % poll, 0);

    Machine replay;
    set_unchained_mode(replay, 0xE3, kShowMode);
    replay.advance(seen - poll - replay.now());
    EXPECT_FALSE(replay.in_vertical_retrace());
    replay.advance(poll);
    EXPECT_TRUE(replay.in_vertical_retrace());
}

// Skipping ahead is for a loop that does nothing but read the status: any
// other access between two reads keeps every read at its own time, so the
// loop costs exactly its reads and its other work.
TEST(EmuSkipAhead, AnyOtherAccessBetweenTwoReadsKeepsEveryRead) {
    struct Case {
        const char* name;
        void (*between)(Machine& m);
    };
    const Case cases[] = {
        {"an OUT", [](Machine& m) { m.out8(0x3C8, 0); }},
        {"an IN of another port", [](Machine& m) { m.in8(0x3C8); }},
        {"a video memory read", [](Machine& m) { m.vram_read8(0); }},
        {"a video memory write", [](Machine& m) { m.vram_write8(0, 1); }},
        {"instructions on their own", [](Machine& m) { m.execute(3); }},
        {"instructions after an access", [](Machine& m) { m.execute_after(3); }},
        {"an empty block move and the code after it",
         [](Machine& m) {
             m.vram_copy_in_rows(0, nullptr, 2, 0, 202);
             m.execute_after(20);
         }},
        {"a pause", [](Machine& m) { m.pause(1000); }},
        {"a key check", [](Machine& m) { m.bios_key_waiting(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        set_unchained_mode(m, 0xE3, kShowMode);
        m.advance(3 * kMs);
        Picoseconds start = m.now();
        m.in8(kStatus);
        c.between(m);
        const Picoseconds each = m.now() - start;
        start = m.now();
        int rounds = 0;
        while (!(m.in8(kStatus) & kRetrace)) {
            c.between(m);
            ++rounds;
        }
        EXPECT_GT(rounds, 1000);
        EXPECT_EQ(m.now() - start, rounds * each + emu::kInDelay);
    }
}

// A wait that names the bits it tests ends at the very read at which the
// plain polling loop ends, with the same byte, whatever the profile, the bits
// and the moment it starts. The reference polls without any skipping: one
// pass of the loop (its instructions and the IN's delay), then the status.
TEST(EmuWaitUntil, EndsAtTheReadAnUnskippedPollingLoopEndsAt) {
    struct Wait {
        const char* name;
        uint8_t mask, value;
    };
    const Wait waits[] = {{"retrace begins", kRetrace, kRetrace},  {"retrace over", kRetrace, 0},
                          {"display active", kDisabled, 0},        {"blanking", kDisabled, kDisabled},
                          {"active, no retrace", kRetrace | kDisabled, 0},
                          {"retrace and blanking", kRetrace | kDisabled, kRetrace | kDisabled}};
    // From the top of the frame, mid-picture, the vertical blanking, the retrace.
    const Picoseconds starts[] = {0, 6'123'456'789, 12'700'000'000, 13'020'000'000, 13'200'000'000};
    for (const emu::Profile& profile : emu::machine_profiles()) {
        for (const Wait& wait : waits) {
            for (Picoseconds start : starts) {
                Machine waiting(profile), reference(profile);
                for (Machine* m : {&waiting, &reference}) {
                    set_unchained_mode(*m, 0xE3, kShowMode);
                    m->advance(start);
                }
                const uint8_t seen = waiting.in8_until(kStatus, wait.mask, wait.value, kLoopInstructions);
                uint8_t expected = 0;
                do {
                    reference.advance(emu::kInDelay + profile.instructions(kLoopInstructions));
                    expected = reference.input_status();
                } while ((expected & wait.mask) != wait.value);
                EXPECT_EQ(seen, expected) << profile.name << ", " << wait.name << ", from " << start;
                EXPECT_EQ(waiting.now(), reference.now()) << profile.name << ", " << wait.name << ", from " << start;
            }
        }
    }
}

TEST(EmuWaitUntil, AWaitThatNeverEndsStopsAtTheLimitWithTheFramesScannedOut) {
    struct Count : emu::FrameSink {
        void on_frame(const emu::Frame&) override { ++frames; }
        int frames = 0;
    } sink;
    Machine m;
    set_unchained_mode(m, 0xE3, kShowMode);
    m.set_frame_sink(&sink);
    const Picoseconds limit = m.now() + 100 * kMs;
    m.stop_at(limit);
    // Bit 1 of input status 1 is never set.
    EXPECT_THROW(m.in8_until(kStatus, 0x02, 0x02), emu::MachineStopped);
    EXPECT_GE(m.now(), limit);
    EXPECT_LT(m.now(), limit + emu::kInDelay);
    EXPECT_NEAR(sink.frames, 7, 1) << "100 ms of refreshes at 70 Hz";
    // Any other port is simply read until it matches.
    Machine other;
    other.out16(kSeq, 0x0F02);  // map mask: all planes
    EXPECT_EQ(other.in8_until(kSeq + 1, 0x0F, 0x0F), 0x0F);
    other.stop_at(other.now() + 1 * kMs);
    EXPECT_THROW(other.in8_until(kSeq + 1, 0x0F, 0x00), emu::MachineStopped);
}

// The machine charges what the hardware takes: each OUT and IN the bus's
// delay, the same on every profile; a string instruction one instruction per
// word it moves; a single access of video memory nothing. The program's own
// instructions come from its backend: set up with the next access, or run
// on their own (checked against the stop time) or after an access.
TEST(EmuVirtualClock, TheMachineChargesTheBusAndTheProgramItsInstructions) {
    for (const emu::Profile& profile : emu::machine_profiles()) {
        Machine m(profile);
        const Picoseconds instruction = 1'000'000'000 / profile.cycles;
        EXPECT_EQ(profile.instruction, instruction) << profile.name;
        Picoseconds t = m.now();
        m.out8(0x3C4, 2);
        m.out16(0x3C4, 0x0F02);
        EXPECT_EQ(m.now() - t, 2 * 750'000) << profile.name;
        t = m.now();
        m.in8(0x3C5);
        EXPECT_EQ(m.now() - t, 1'000'000) << profile.name;
        t = m.now();
        m.vram_write8(0, 1);
        m.vram_write16(0, 1);
        m.vram_read16(0);
        m.vram_fill16(0, 0, 100);
        EXPECT_EQ(m.now() - t, 100 * instruction) << profile.name;
        t = m.now();
        m.set_up_access(5);
        EXPECT_EQ(m.now(), t) << "charged with the access, not before";
        m.out8(0x3C4, 2);
        m.execute(7);
        m.execute_after(11);
        EXPECT_EQ(m.now() - t, 750'000 + 23 * instruction) << profile.name;
    }
    EXPECT_EQ(emu::default_profile().cycles, 8000);
    EXPECT_EQ(emu::find_profile("386sx")->cycles, 3000);
    EXPECT_EQ(emu::find_profile("none"), nullptr);
}

// The set-up of an access begins it: an access whose set-up starts before
// the stop time is done, even when the set-up crosses it.
TEST(EmuStop, AnAccessWhoseSetUpBeganBeforeTheLimitIsDone) {
    Machine m;
    m.stop_at(m.now() + 2 * m.profile().instruction);
    m.set_up_access(3);
    m.out16(0x3C4, 0x0502);  // map mask: planes 0 and 2
    EXPECT_EQ(m.sequencer_reg(2), 0x05);
    EXPECT_THROW(m.execute(1), emu::MachineStopped);
    Machine before;
    before.stop_at(before.now() + 2 * before.profile().instruction);
    const uint8_t map_mask = before.sequencer_reg(2);
    before.execute(3);
    EXPECT_THROW(before.out16(0x3C4, 0x0502), emu::MachineStopped);
    EXPECT_EQ(before.sequencer_reg(2), map_mask);
}

TEST(EmuVirtualClock, AnotherProfileCostsFromTheNextAccessOn) {
    const emu::Profile& fast = *emu::find_profile("fast");
    ASSERT_NE(fast.instruction, emu::default_profile().instruction);
    Machine m;
    m.execute(1000);
    const Picoseconds before = m.now();
    m.set_profile(fast);
    EXPECT_EQ(m.now(), before);
    EXPECT_STREQ(m.profile().name, "fast");
    m.execute(1000);
    m.set_up_access(3);
    m.out8(0x3C4, 2);
    EXPECT_EQ(m.now() - before, 1003 * fast.instruction + emu::kOutDelay);
}

TEST(EmuKeyboard, AWaitingKeyStaysUntilRead) {
    Machine m;
    EXPECT_FALSE(m.bios_key_waiting());
    m.press_key(0x1C0D);
    EXPECT_TRUE(m.bios_key_waiting());
    EXPECT_TRUE(m.bios_key_waiting());
    EXPECT_EQ(m.keys_waiting(), 1);
    m.press_key_at(m.now() + 5 * kMs, 0x3920);
    EXPECT_EQ(m.keys_waiting(), 1);
    EXPECT_EQ(m.read_key(), 0x1C0D);
    EXPECT_FALSE(m.bios_key_waiting());
    m.advance(5 * kMs);
    EXPECT_TRUE(m.bios_key_waiting());
    EXPECT_EQ(m.read_key(), 0x3920);
    EXPECT_EQ(m.read_key(), 0);
}

TEST(EmuStop, AccessesAtOrAfterTheLimitThrow) {
    Machine m;
    m.stop_at(m.now() + 2 * kMs);
    m.out8(0x3C8, 0);
    m.pause(5 * kMs);  // a pause may cross the limit
    EXPECT_THROW(m.in8(0x3C9), emu::MachineStopped);
    EXPECT_THROW(m.vram_fill16(0, 0, 10), emu::MachineStopped);

    Machine polling;
    polling.stop_at(20 * kMs);
    EXPECT_THROW(
        {
            for (;;) polling.in8(kStatus);
        },
        emu::MachineStopped);
    EXPECT_GE(polling.now(), 20 * kMs);
    EXPECT_LT(polling.now(), 20 * kMs + 2 * emu::kInDelay);

    Machine asked;
    asked.request_stop();
    EXPECT_THROW(asked.out8(0x3C8, 0), emu::MachineStopped);
}

TEST(EmuStop, ABlockStopsWhereTheLimitFalls) {
    Machine m;
    m.bios_set_mode(0x13);
    m.out16(kSeq, 0x0604);
    m.out16(kSeq, 0x0F02);
    m.stop_at(m.now() + 10 * m.profile().instruction);  // a word moved, each
    EXPECT_THROW(m.vram_fill16(0, 0x0101, 100), emu::MachineStopped);
    EXPECT_EQ(m.plane_byte(0, 19), 1);
    EXPECT_EQ(m.plane_byte(0, 20), 0);
}

}  // namespace
