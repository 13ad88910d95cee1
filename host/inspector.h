// The inspector's picture of a refresh, for documentation and tests
// (--screenshot FILE --at T --inspector): the refresh beside every register
// of every VGA unit by name, the decoded fields that shape the picture, the
// attribute palette, the DAC's 256 colours and the beam's place. Text in the
// emulated PC's own 8x16 font.
#pragma once

#include "emu/frame.h"
#include "emu/machine.h"

namespace host {

inline constexpr int kInspectorWidth = 1264;
inline constexpr int kInspectorHeight = 720;

// `machine` as it is when `frame` was handed over (at the start of the
// vertical retrace that ended it).
emu::RgbImage inspector_picture(const emu::Frame& frame, const emu::Machine& machine);

}  // namespace host
