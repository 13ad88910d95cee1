// What a program's loop asks of the emulated PC through platform.h: a
// keystroke taken out of the BIOS buffer (waiting for one in virtual time),
// the wait for the start of a vertical retrace, and the BIOS tick count.
#include <gtest/gtest.h>

#include <vector>

#include "emu/bios.h"
#include "emu/bios_timer.h"
#include "emu/machine.h"
#include "platform/emu/runtime.h"
#include "platform/platform.h"
#include "tests/support/display_fixture.h"

namespace {

using emu::Picoseconds;

constexpr Picoseconds kMs = emu::kPicosecondsPerSecond / 1000;
constexpr uint16_t kKeyA = 0x1E61;        // scan code 1Eh, 'a'
constexpr uint16_t kKeyF1 = 0x3B00;       // no character
constexpr uint16_t kCtrlBreak = 0x0000;   // the BIOS's word for Ctrl+Break
constexpr uint8_t kVerticalRetrace = 0x08;

class EmuProgramLoop : public ::testing::Test {
protected:
    EmuProgramLoop() { pc_bind(&machine, &runtime); }
    ~EmuProgramLoop() override { pc_bind(nullptr, nullptr); }

    emu::Machine machine;
    EmuRuntime runtime;
};

// --- int 16h AH=00h ---------------------------------------------------------------

// Keys come out in the order pressed, each word whole (also those without a
// character and the all-zero one), and leave the buffer; each read is one
// BIOS call of its own cost.
TEST_F(EmuProgramLoop, ReadKeyTakesKeysInOrderWithScanCodeAndCharacter) {
    for (uint16_t key : {kKeyA, kKeyF1, kCtrlBreak}) machine.press_key(key);
    machine.set_trace(true);
    for (uint16_t key : {kKeyA, kKeyF1, kCtrlBreak}) {
        const Picoseconds before = machine.now();
        EXPECT_EQ(pc_bios_read_key(), key);
        EXPECT_EQ(machine.now() - before, machine.profile().instructions(emu::bios::kKeyReadInstructions));
    }
    EXPECT_FALSE(pc_bios_key_waiting());
    ASSERT_EQ(machine.bios_calls().size(), 4u);  // three reads, one check
    EXPECT_EQ(machine.bios_calls()[0].interrupt, emu::bios::kKeyboardInterrupt);
    EXPECT_EQ(machine.bios_calls()[0].function, emu::bios::kReadKey);
}

// With the buffer empty the BIOS waits: virtual time passes, the beam goes on,
// and the read returns when the key pressed for a later moment arrives, not
// before and not a step after.
TEST_F(EmuProgramLoop, ReadKeyWaitsInVirtualTimeForALaterKey) {
    const Picoseconds arrival = 500 * kMs + 123;
    machine.press_key_at(arrival, kKeyA);
    machine.press_key_at(arrival + kMs, kKeyF1);
    const uint64_t frames = machine.frames_completed();

    EXPECT_EQ(pc_bios_read_key(), kKeyA);
    EXPECT_EQ(machine.now(), arrival);
    EXPECT_GE(machine.frames_completed() - frames, 35u);  // half a second at 70 Hz
    EXPECT_FALSE(pc_bios_key_waiting());
    EXPECT_EQ(pc_bios_read_key(), kKeyF1);
    EXPECT_EQ(machine.now(), arrival + kMs);
}

// A key the host presses while the program waits, as a window does when a
// refresh reaches it, ends the wait within a millisecond of that refresh.
TEST_F(EmuProgramLoop, ReadKeyReturnsTheKeyPressedAtARefreshMeanwhile) {
    struct PressingSink : emu::FrameSink {
        emu::Machine* machine = nullptr;
        int frames = 0;
        Picoseconds pressed_after = 0;  // the refresh's retrace start
        void on_frame(const emu::Frame& frame) override {
            if (++frames != 5) return;
            pressed_after = frame.time;
            machine->press_key(kKeyF1);
        }
    } sink;
    sink.machine = &machine;
    machine.set_frame_sink(&sink);

    EXPECT_EQ(pc_bios_read_key(), kKeyF1);
    EXPECT_EQ(sink.frames, 5);
    EXPECT_GT(machine.now(), sink.pressed_after);
    EXPECT_LE(machine.now(), sink.pressed_after + kMs);
    machine.set_frame_sink(nullptr);
}

// The wait ends with the run: at the stop time, even with a key due after it,
// and at once when the host asks to stop.
TEST_F(EmuProgramLoop, ReadKeyStopsWithTheRun) {
    machine.stop_at(300 * kMs);
    machine.press_key_at(400 * kMs, kKeyA);
    EXPECT_THROW(pc_bios_read_key(), emu::MachineStopped);
    EXPECT_EQ(machine.now(), 300 * kMs);

    emu::Machine other;
    pc_bind(&other, &runtime);
    other.request_stop();
    EXPECT_THROW(pc_bios_read_key(), emu::MachineStopped);
    EXPECT_EQ(other.now(), 0);
}

// --- The vertical retrace -----------------------------------------------------------

// Wherever the beam is (in a retrace too), the wait returns at the start of
// the next retrace; a second wait right after returns a whole frame later.
TEST_F(EmuProgramLoop, RetraceWaitReturnsAtTheStartOfTheNextRetrace) {
    machine.bios_set_mode(emu::bios::kMode320x200x256);
    for (const display_test::Moment& moment : display_test::call_moments) {
        SCOPED_TRACE(moment.name);
        const display_test::RetraceClock clock = display_test::beam_to(machine, moment);
        const Picoseconds called = machine.now();
        pc_wait_vertical_retrace();
        EXPECT_TRUE(clock.at_next_retrace_start(called, machine.now()));
        EXPECT_TRUE(machine.input_status() & kVerticalRetrace);

        const Picoseconds first = machine.now();
        pc_wait_vertical_retrace();
        EXPECT_TRUE(clock.at_next_retrace_start(first, machine.now()));
        EXPECT_NEAR(static_cast<double>(machine.now() - first), static_cast<double>(clock.period),
                    static_cast<double>(emu::kInDelay + machine.profile().instructions(instructions::kPortAccess)));
    }
}

// --- The BIOS tick count ------------------------------------------------------------

// The moment tick n begins: the first picosecond at which the timer has
// counted 65536 n times at 1193182 Hz.
Picoseconds tick_start(int64_t n) {
    const __int128 counts = static_cast<__int128>(n) * emu::kTimerCountsPerTick;
    const __int128 ps = counts * emu::kPicosecondsPerSecond;
    return static_cast<Picoseconds>((ps + emu::kTimerHz - 1) / emu::kTimerHz);
}

// Both ends of a tick, an hour, and the day's end, where the BIOS starts again at 0.
TEST(EmuBiosTimer, TicksAtTheTimersRate) {
    struct Case {
        const char* name;
        Picoseconds time;
        uint32_t ticks;
    };
    const Case cases[] = {
        {"start", 0, 0},
        {"just before the first tick", tick_start(1) - 1, 0},
        {"the first tick", tick_start(1), 1},
        {"one second", emu::kPicosecondsPerSecond, 18},
        {"one hour (18.2065 a second)", 3600 * emu::kPicosecondsPerSecond, 65543},
        {"the day's last tick", tick_start(0x1800B0) - 1, 0x1800AF},
        {"midnight again", tick_start(0x1800B0), 0},
        {"a day and a second", tick_start(0x1800B0) + emu::kPicosecondsPerSecond, 18},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(emu::bios_ticks_at(c.time), c.ticks) << c.name;
    }
    EXPECT_EQ(tick_start(1), 54'925'401'155LL);  // 54.9254 ms
}

// The program reads the count at the time its read takes place, for the cost
// of the DOS build's few instructions; the host sees it at no cost.
TEST_F(EmuProgramLoop, TicksReadFollowVirtualTime) {
    EXPECT_EQ(pc_bios_ticks(), 0u);
    EXPECT_EQ(machine.now(), machine.profile().instructions(instructions::kBiosTicksRead));
    machine.advance(tick_start(1000) - machine.now() - 1);
    EXPECT_EQ(machine.bios_ticks(), 999u);
    EXPECT_EQ(pc_bios_ticks(), 1000u);  // the read itself crosses the tick
    runtime.pause_ms(1000);
    EXPECT_EQ(pc_bios_ticks(), 1018u);
}

}  // namespace
