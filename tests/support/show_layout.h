// The display layout the show sets up at start-up (show/program.cpp), named
// once for the tests that draw in it: mode 0 (unchained 320x200) with a
// logical width of 812 pixels, which the display layer rounds down to 808
// (202 bytes a row); the split screen at line 136 with the backdrop's 64 rows
// below it; a double buffer asked for 220 rows, which the split makes 130.
#pragma once

#include <cstdint>

#include "display/mx.h"

namespace show_layout {

constexpr int16_t kMode = 0;
constexpr int16_t kWidth = 812;         // asked for
constexpr uint16_t kRowBytes = 202;     // what the layer makes of it
constexpr int16_t kSplitLine = 136;
constexpr int16_t kPageHeight = 220;    // asked for
constexpr int16_t kPageRows = 130;      // what the split screen leaves

// mx_set_mode as the show calls it.
inline void set_mode() { mx_set_mode(kMode, kWidth); }

// The show's whole layout: the mode, the split screen, the double buffer.
inline void set_layout() {
    set_mode();
    mx_set_split_screen(kSplitLine);
    mx_set_double_buffer(kPageHeight);
}

}  // namespace show_layout
