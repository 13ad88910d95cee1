#include "emu/line_drawer.h"

#include "emu/vga.h"

namespace emu {

void LineDrawer::line_start(int line) {
    if (!sink_) return;
    const Timing& t = beam_.timing();
    if (line == 0) {
        scanout_.begin_frame(vga_, t, t.refresh_hz(), rows_);
        frame_open_ = true;
        started_line_ = -1;
        set_scan_line(0);
    }
    if (!shortcuts_ && frame_open_ && line < t.display_lines) scanout_.render_lines(line, line, vga_, rows_);
}

void LineDrawer::vertical_retrace(int line, Picoseconds time, uint64_t number) {
    close_lines(line);
    if (frame_open_ && sink_) scanout_.hand_over(time, number, *sink_);
    frame_open_ = false;
    scanout_.latch(vga_, number);
}

void LineDrawer::close_lines(int end) {
    const int last = std::min(end, beam_.timing().display_lines) - 1;
    if (scan_time_ != Beam::kNever && last >= scan_line_) scanout_.render_lines(scan_line_, last, vga_, rows_);
    scan_time_ = Beam::kNever;
}

void LineDrawer::draw_lines_started_by(Picoseconds t) {
    const int end = beam_.timing().display_lines;
    int last = scan_line_;
    while (last + 1 < end && beam_.line_start(last + 1) <= t) ++last;
    scanout_.render_lines(scan_line_, last, vga_, rows_);
    set_scan_line(last + 1);
}

}  // namespace emu
