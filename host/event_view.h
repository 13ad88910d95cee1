// The inspector's event view: a refresh's port and video-memory writes
// plotted on its whole raster (every dot of every line, blanking and retrace
// included) where the beam was when each was made, coloured by the unit it
// reached, with a legend; and which write a point of the view shows, for the
// details on pointing at it.
//
// The raster is drawn squeezed into the view's box: the displayed area at its
// top left, the horizontal blanking to its right, the vertical below it
// (emu/event_log.h counts places so). Each write is a small square; a later
// write at the same place covers an earlier one. What it does not do: show
// reads, or how long a write of video memory lasted.
#pragma once

#include <vector>

#include "emu/event_log.h"
#include "host/canvas.h"

namespace host {

// Where the view lies in the picture and the raster it shows.
struct EventViewBox {
    int x = 0, y = 0, width = 0, height = 0;
    emu::Raster raster;

    // The pixel of the view where the beam is at `line`, `dot`.
    int x_of(int dot) const;
    int y_of(int line) const;
};

// A write's colour: one per unit, one for video memory, one for a port where
// nothing listens.
Rgb event_colour(const emu::Event& event);

// The raster with `dim` plotted faintly (the refresh before) and `bright` over
// it (the refresh shown), and the beam's place as a cross when `beam_line` >= 0.
void draw_event_view(Canvas& canvas, const EventViewBox& box, const std::vector<emu::Event>& dim,
                     const std::vector<emu::Event>& bright, int beam_line, int beam_dot);
// The legend: each colour with what it means, one a line from (x, y).
void draw_event_legend(Canvas& canvas, int x, int y);

// The write whose square is nearest to (px, py), within a few pixels: its
// index in `events` (the latest of those at the same place), or -1.
int event_at(const EventViewBox& box, const std::vector<emu::Event>& events, int px, int py);

}  // namespace host
