// The window's wall-clock schedule and the GIF's frame delays.
#include <gtest/gtest.h>

#include <chrono>

#include "host/gif_recorder.h"
#include "host/pacing.h"

namespace {

using namespace std::chrono_literals;
using Clock = host::FramePacer::Clock;

constexpr emu::Picoseconds kRefresh = static_cast<emu::Picoseconds>(1e12 / 70.086);

TEST(HostPacing, RefreshesAreDueAtTheirVirtualTimeFromTheFirst) {
    host::FramePacer pacer;
    Clock::time_point start{std::chrono::seconds(1000)};
    const emu::Picoseconds first = 5 * emu::kPicosecondsPerSecond;  // the machine ran before the window
    EXPECT_EQ(pacer.due(first, start), start);
    // 70 refreshes later, just under a second of wall time, whenever asked.
    Clock::time_point due = pacer.due(first + 70 * kRefresh, start + 3ms);
    auto after = std::chrono::duration_cast<std::chrono::microseconds>(due - start).count();
    EXPECT_NEAR(after, 70 * 1e6 / 70.086, 1.0);
    EXPECT_EQ(pacer.restarts(), 0);
}

TEST(HostPacing, FallingBehindStartsAFreshScheduleInsteadOfRacing) {
    host::FramePacer pacer(100ms);
    Clock::time_point start{};
    pacer.due(0, start);
    // 50 ms late: still on the old schedule (due in the past, shown at once).
    EXPECT_EQ(pacer.due(kRefresh, start + 64ms), start + std::chrono::nanoseconds(kRefresh / 1000));
    // Half a second late: the late refresh is due now, the next one a refresh later.
    Clock::time_point late = start + 500ms;
    EXPECT_EQ(pacer.due(2 * kRefresh, late), late);
    EXPECT_EQ(pacer.restarts(), 1);
    EXPECT_EQ(pacer.due(3 * kRefresh, late), late + std::chrono::nanoseconds(kRefresh / 1000));
}

// Late by the lag exactly is still on the schedule; a nanosecond more starts afresh.
TEST(HostPacing, TheLagItselfIsStillOnTheSchedule) {
    struct Case {
        const char* name;
        Clock::duration late;
        bool restarts;
    };
    for (const Case& c : {Case{"the lag", 100ms, false}, Case{"a nanosecond more", 100ms + 1ns, true}}) {
        SCOPED_TRACE(c.name);
        host::FramePacer pacer(100ms);
        Clock::time_point start{};
        pacer.due(0, start);
        const Clock::time_point on_time = start + std::chrono::nanoseconds(kRefresh / 1000);
        const Clock::time_point now = on_time + c.late;
        EXPECT_EQ(pacer.due(kRefresh, now), c.restarts ? now : on_time);
        EXPECT_EQ(pacer.restarts(), c.restarts ? 1 : 0);
    }
}

TEST(HostPacing, AfterAPauseTheScheduleGoesOnFromTheNextRefresh) {
    host::FramePacer pacer;
    Clock::time_point start{};
    pacer.due(0, start);
    pacer.due(kRefresh, start + 10ms);
    // Away for 100 ms (less than the lag that restarts on its own): without
    // resume() the next refreshes would be shown at once to catch up.
    pacer.resume();
    Clock::time_point back = start + 114ms;
    EXPECT_EQ(pacer.due(2 * kRefresh, back), back);
    EXPECT_EQ(pacer.due(3 * kRefresh, back), back + std::chrono::nanoseconds(kRefresh / 1000));
}

TEST(HostPacing, GifDelaysKeepTheAverageRefreshLength) {
    int total = 0, ones = 0, twos = 0;
    for (int n = 0; n < 701; ++n) {
        int delay = host::gif_delay_centiseconds(n * kRefresh, (n + 1) * kRefresh);
        ASSERT_TRUE(delay == 1 || delay == 2) << "refresh " << n << ": " << delay;
        (delay == 1 ? ones : twos)++;
        total += delay;
    }
    // 701 refreshes at 70.086 Hz last 10.002 s.
    EXPECT_EQ(total, 1000);
    EXPECT_GT(ones, twos);
    // Two refreshes together: 2.85 hundredths, so 3 or 2, never drifting.
    EXPECT_EQ(host::gif_delay_centiseconds(0, 2 * kRefresh), 3);
    EXPECT_EQ(host::gif_delay_centiseconds(2 * kRefresh, 4 * kRefresh), 3);
    EXPECT_EQ(host::gif_delay_centiseconds(6 * kRefresh, 8 * kRefresh), 2);
    // Half a hundredth rounds up, a picosecond less down, either side of the start.
    constexpr emu::Picoseconds kHalf = emu::kPicosecondsPerSecond / 200;
    EXPECT_EQ(host::gif_delay_centiseconds(0, kHalf), 1);
    EXPECT_EQ(host::gif_delay_centiseconds(0, kHalf - 1), 0);
    EXPECT_EQ(host::gif_delay_centiseconds(-kHalf, 0), 1);
    EXPECT_EQ(host::gif_delay_centiseconds(-(kHalf - 1), 0), 0);
}

}  // namespace
