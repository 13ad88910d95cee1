#include "host/program_info.h"

#include <string>

#include "platform/platform.h"

namespace host {

namespace {

// Without a key the show plays its script for ever, so a headless run presses
// one inside the last page, at the chosen machine's pace: the show then ends
// that page after the frame under way, fades out and prints its banner, having
// played every page once. (A key pressed earlier would end every later page
// after one frame.)
//
// In the show's mode the display refreshes at 70.086 Hz and a frame of the
// script takes two refreshes (one retrace wait before erasing, one in the
// start-address change). Start-up (two retrace waits, a fade of 15 steps, the
// backdrop drawn pixel by pixel, a fade of 15 steps) takes about 35 refreshes
// plus the drawing time. Pages 1-12 run 7,983 frames plus one retrace wait at
// each page start: 15,978 refreshes; page 13 runs 426 frames, 852 refreshes,
// 12.2 s. On a machine that keeps the show's pace page 13 thus runs from
// 230.2 s to 242.3 s after power-on (the keystroke checks of a run without a
// key say so; 230.3 s to 242.4 s on the 386SX, which only just keeps it), and
// the key goes at 235 s, five seconds clear of either end. A machine that
// dropped frames would take longer over every page and need a later time.
double scroller_key_seconds(const emu::Profile&) { return 235.0; }

constexpr ProgramInfo kScroller{
    .name = "scroller",
    .title = "Scroller",
    .entry = program_main,
    .default_key_seconds = scroller_key_seconds,
    .summary = "the bouncing-letter scroller",
};

}  // namespace

const ProgramInfo& program_info() { return kScroller; }

// Written with one call, so that the line reaches a shared terminal whole.
void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    std::fprintf(stderr, "%s: %s\n", program_info().name, text.c_str());
}

}  // namespace host
