// The line hook: a call as the beam finishes each scan line, for a runner that
// pauses the program mid-refresh and steps it a scan line at a time (the
// inspector). The program runs on the machine's thread and moves virtual time
// through its accesses; the beam scheduler calls the hook from inside the
// access that takes the beam past a line's end, before that access is done,
// so the machine shows what the program had done by then. The hook may block
// there: the program waits until it returns.
//
// What it does not do: say when within a line a write happened (the event
// log does, emu/event_log.h), or stop exactly at a line's end: the access
// that crosses it may end later (a long pause crosses many lines, each
// reported in turn with the machine as it is after the pause's start).
#pragma once

#include <cstdint>

#include "emu/frame.h"

namespace emu {

// A scan line the beam has just finished: `line` of refresh `frame`, counted
// as BeamPlace counts them (line 0 the first displayed line), and the time
// its last dot ended.
struct LineEnd {
    uint64_t frame;
    int line;
    Picoseconds time;
};

class LineHook {
public:
    virtual ~LineHook() = default;
    virtual void on_line_end(const LineEnd& end) = 0;
};

}  // namespace emu
