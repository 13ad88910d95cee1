// The inspector's picture: the refresh beside every register of every VGA
// unit by name, the decoded fields that shape the picture, the attribute
// palette, the DAC's 256 colours and the beam's place; below them video
// memory as the picture its planes make (host/planes_view.h) and the event
// view, a refresh's writes plotted on the whole raster (host/event_view.h),
// with the details of one write and a line of keys. Text in the emulated
// PC's own 8x16 font. The window shows it live (host/window.cpp);
// --screenshot FILE --at T --inspector saves it.
#pragma once

#include <string>
#include <vector>

#include "emu/event_log.h"
#include "emu/frame.h"
#include "emu/machine.h"
#include "host/event_view.h"

namespace host {

inline constexpr int kInspectorWidth = 1264;
inline constexpr int kInspectorHeight = 1264;

// What the picture shows.
struct InspectorView {
    const emu::Frame* frame = nullptr;    // the last refresh handed over
    const emu::Machine* machine = nullptr;
    // The writes plotted: the refresh shown (bright) and the one before it
    // (faint); either may be empty.
    const emu::RefreshEvents* events = nullptr;
    const emu::RefreshEvents* events_before = nullptr;
    // The beam's place (line -1: the machine's own at its time now).
    emu::BeamPlace beam{0, -1, 0};
    // The write pointed at: an index into events->events, or into
    // events_before->events when `pointed_before`.
    int pointed = -1;
    bool pointed_before = false;
    std::string status;     // the line under the details: the state and the keys
};

// `machine` as it is when `frame` was handed over (at the start of the
// vertical retrace that ended it), with no writes logged.
emu::RgbImage inspector_picture(const emu::Frame& frame, const emu::Machine& machine);
emu::RgbImage inspector_picture(const InspectorView& view);

// The event view's box in the picture, for `raster`.
EventViewBox inspector_event_box(const emu::Raster& raster);

// The details of `event` in the refresh `frame`: two lines.
std::vector<std::string> event_description(const emu::Event& event, uint64_t frame);

}  // namespace host
