/*
 * Defines the line hook's two methods: the paused beam's place, and the hook itself, which records
 * the beam, rolls the event log and blocks while paused.
 */
#include "host/inspector_control.h"

namespace host {

emu::BeamPlace InspectorControl::beam_place() const {
    return emu::BeamPlace{beam_.frame, beam_.line, machine_.raster().line_dots - 1};
}

void InspectorControl::on_line_end(const emu::LineEnd& end) {
    beam_ = end;
    log_.roll_to(end.frame);
    const bool refresh_ends = end.line + 1 >= machine_.raster().total_lines;
    if (mode_ == Mode::kStepLine || (mode_ == Mode::kPausing && refresh_ends)) mode_ = Mode::kPaused;
    while (mode_ == Mode::kPaused && !machine_.stop_requested()) waiter_(end);
}

}  // namespace host
