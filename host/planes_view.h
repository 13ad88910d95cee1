// The inspector's planes view: video memory as the picture its four planes
// make, laid out as the CRT controller reads it (each address counter gives
// the four planes' bytes at its memory address, four pixels, through the
// DAC; a row is as many counters as the offset register advances), with the
// visible window (from the start address, down to the split), the split
// screen's area (from address 0, the lines below line compare) and the
// memory pages (a screen's size each, from address 0) outlined.
//
// The whole 64 KB of each plane is shown, in two columns when it is taller
// than the box; wider rows are shown one pixel of every few. In a mode whose
// bytes are no 256-colour pixels (text, 16 colours) the four planes are shown
// side by side instead, a byte a grey pixel, with the window's and the
// split's bytes outlined. What it does not do: the attribute palette (the
// 8-bit colour path skips it); a window that runs past a row's end is
// outlined only up to it.
#pragma once

#include <string>
#include <vector>

#include "emu/frame.h"
#include "emu/machine.h"
#include "host/canvas.h"

namespace host {

inline constexpr int kPlanesColumnWidth = 320;
inline constexpr int kPlanesColumnHeight = 410;
inline constexpr int kPlanesColumns = 2;
inline constexpr int kPlanesGap = 8;
inline constexpr int kPlanesViewWidth = kPlanesColumns * kPlanesColumnWidth + (kPlanesColumns - 1) * kPlanesGap;

// Draws the view at (x, y) for `frame` (its size in lines and rows) and the
// registers of `machine`; returns two lines saying what is outlined.
std::vector<std::string> draw_planes_view(Canvas& canvas, int x, int y, const emu::Frame& frame, const emu::Machine& machine);

}  // namespace host
