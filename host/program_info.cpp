#include "host/program_info.h"

#include <string>

#include "show/show.h"

namespace host {

namespace {

// Without a key the show plays its script for ever, so a headless run presses
// one inside the last page: the show then ends that page after the frame under
// way, fades out and prints its banner, having played every page once.
//
// In the show's mode the display refreshes at 70.086 Hz and a frame of the
// script takes two refreshes (one retrace wait before erasing, one in the
// start-address change). Start-up (two retrace waits, a fade of 15 steps, the
// backdrop drawn pixel by pixel, a fade of 15 steps) takes about 35 refreshes
// plus the drawing time. Pages 1-12 run 7,983 frames plus one retrace wait at
// each page start: 15,978 refreshes; page 13 runs 426 frames, 852 refreshes,
// 12.2 s. Page 13 thus starts about 228.5 s after power-on plus the time the
// backdrop takes to draw; on the emulated machines it runs from 229.1 s to
// 241.0 s (fast) and from 229.4 s to 241.5 s (386). The key goes in the middle,
// about six seconds clear of either end.
double scroller_key_seconds(const emu::Profile&) { return 235.0; }

constexpr ProgramInfo kScroller{
    .name = "scroller",
    .title = "Scroller",
    .entry = show_main,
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
