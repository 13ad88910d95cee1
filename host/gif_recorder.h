// A recording as an animated GIF.
#pragma once

#include <memory>
#include <string>

#include "host/recorder.h"

namespace host {

std::unique_ptr<Recorder> make_gif_recorder(const std::string& path, bool scanlines);

// A GIF's pictures are 640x400, whatever the mode on screen: the show's
// pixels doubled (each of its 200 rows is on two scan lines anyway, so every
// scan line is kept with or without --scanlines), and the text screen after
// the show with its characters 8 dots wide (the 9th, background for letters,
// left out) and 16 scan lines high, so that the banner reads. At the show's
// own 320x200 a character would be 4x8 dots, and the banner unreadable.
constexpr int kGifWidth = 640;
constexpr int kGifHeight = 400;

constexpr emu::Picoseconds kPicosecondsPerCentisecond = emu::kPicosecondsPerSecond / 100;

// A GIF stores each picture's delay in hundredths of a second. The delay of a
// picture shown from `from` to `to` (virtual times from the recording's start)
// is the difference of the two times rounded to hundredths, so the rounding
// errors do not add up: at 70.086 Hz single refreshes get 1 or 2 in turn,
// keeping the average at 1.4268.
int gif_delay_centiseconds(emu::Picoseconds from, emu::Picoseconds to);

}  // namespace host
