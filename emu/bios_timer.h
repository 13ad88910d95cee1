// The BIOS tick count: the dword at 0040:006Ch that the BIOS's handler of IRQ 0
// counts up, once for every 65536 counts of the timer's channel 0, which counts
// at 1193182 Hz (the 14.31818 MHz crystal divided by 12): 18.2065 ticks a second,
// one every 54.9254 ms. At 1800B0h ticks, a day, the BIOS sets the count back to 0.
//
// Emulated: the count as virtual time gives it, the machine started at midnight
// (tick 0 at time 0). Not emulated: ticks lost while interrupts are masked for
// longer than a tick, and the midnight flag at 0040:0070h.
#pragma once

#include <cstdint>

#include "emu/frame.h"

namespace emu {

inline constexpr int64_t kTimerHz = 1193182;           // channel 0's input clock
inline constexpr int64_t kTimerCountsPerTick = 65536;  // the BIOS's divisor 0
inline constexpr uint32_t kBiosTicksPerDay = 0x1800B0;

// Timer counts from 0 to `time`, exactly: whole seconds and the rest apart, so
// that no product leaves 64 bits.
constexpr int64_t timer_counts_at(Picoseconds time) {
    return time / kPicosecondsPerSecond * kTimerHz + time % kPicosecondsPerSecond * kTimerHz / kPicosecondsPerSecond;
}

// What 0040:006Ch holds at `time` (not negative).
constexpr uint32_t bios_ticks_at(Picoseconds time) {
    return static_cast<uint32_t>(timer_counts_at(time) / kTimerCountsPerTick % kBiosTicksPerDay);
}

}  // namespace emu
