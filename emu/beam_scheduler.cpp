#include "emu/beam_scheduler.h"

#include <algorithm>

namespace emu {

int BeamScheduler::first_event_from(int line) const {
    const Timing& t = beam_.timing();
    if (hook_) return std::min(line, t.total_lines);
    // With a sink a frame begins at line 0; its displayed lines are events
    // of their own only in the plain scan-out. Of the other lines only the
    // start of vertical retrace matters.
    if (drawer_.has_sink() && line < t.display_lines && (line == 0 || !drawer_.shortcuts())) return line;
    if (line <= t.vretrace_start && t.vretrace_start < t.total_lines) return t.vretrace_start;
    return t.total_lines;
}

void BeamScheduler::run(Picoseconds now) {
    while (now >= clock_.alarm()) {
        const Timing& t = beam_.timing();
        const int line = next_line_;
        // The line starts now, whatever the calls below reschedule (a frame
        // sink may set a line hook at the retrace).
        const Picoseconds at = clock_.alarm();
        if (line >= t.total_lines) {
            drawer_.frame_end();
            line_reached(t.total_lines, at);
            beam_.next_frame();
            ++frames_begun_;
            schedule(first_event_from(0));
            continue;
        }
        if (line == t.vretrace_start) drawer_.vertical_retrace(line, at, frames_++);
        drawer_.line_start(line);
        line_reached(line, at);
        schedule(first_event_from(line + 1));
    }
}

}  // namespace emu
