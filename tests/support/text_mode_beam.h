// When the beam of the text mode the machine starts in reaches a place:
// 28.322 MHz, lines of 100 characters of 9 dots (720 displayed), 449 lines a
// frame (400 displayed). Line 0 of the first frame starts at time 0.
#pragma once

#include <cstdint>

#include "emu/frame.h"

namespace text_mode_beam {

inline constexpr int64_t kDotClock = 28'322'000;
inline constexpr int kDisplayDots = 720;
inline constexpr int kLineDots = 900;
inline constexpr int kDisplayLines = 400;
inline constexpr int kFrameLines = 449;

// Each dot's time within its frame rounded up to the picosecond, and every
// frame as long as the time of its 449 lines so rounded.
inline emu::Picoseconds time_in_frame(int64_t line, int dot) {
    const int64_t dots = line * kLineDots + dot;
    return (dots * emu::kPicosecondsPerSecond + kDotClock - 1) / kDotClock;
}
inline emu::Picoseconds time_at(int frame, int line, int dot) {
    return frame * time_in_frame(kFrameLines, 0) + time_in_frame(line, dot);
}

}  // namespace text_mode_beam
