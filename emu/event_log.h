// The event log: every port write and video-memory write of the last complete
// refresh and of the refresh under way, each with its place on the whole
// raster, for the inspector's event view (the window's and the page's).
//
// Places are counted as BeamPlace counts them: line 0 is the refresh's first
// displayed scan line and dot 0 a line's first displayed dot, so the displayed
// area is the top left [0, display_dots) x [0, display_lines) of a raster of
// line_dots x total_lines, with the horizontal blanking and retrace to its
// right and the vertical ones below it. A refresh runs from its line 0 to the
// next one (not from vertical retrace to vertical retrace, as the pictures
// the frame sink gets do).
//
// A port write is kept with the register it reached (found from the machine's
// selection as it is made, before it takes effect), a video-memory write with
// its offset, length and map mask. The log is a trace sink: it works beside
// --trace's file. What it does not do: keep older refreshes, reads, or BIOS
// calls; a refresh keeps at most kMaxEvents writes and counts the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "emu/machine.h"
#include "emu/register_names.h"

namespace emu {

enum class EventKind : uint8_t { kPort, kVram };

struct Event {
    EventKind kind = EventKind::kPort;
    Picoseconds time = 0;
    int line = 0;  // on the whole raster, as above
    int dot = 0;
    // A port write: the OUT as issued and the register it reached.
    uint16_t port = 0;
    uint16_t value = 0;
    uint8_t bits = 8;
    WriteReached reached;
    // A write of video memory.
    uint16_t offset = 0;
    uint32_t bytes = 0;
    uint8_t map_mask = 0;

    // The unit a port write reached; none for video memory.
    Unit unit() const { return kind == EventKind::kPort ? reached.reached.unit : Unit::kNone; }
};

// "CRTC 0Ch start address high", "CRTC index -> 0Ch ...", "video memory".
std::string event_label(const Event& event);
// "out 3D5h, 12h: maximum scan line 1, ..." or "offset 1F40h, 80 bytes, map mask 0101b".
std::string event_details(const Event& event);

// The writes of one refresh, in the order made, and its raster (as the timing
// was when the refresh was first seen: a write after a change of timing in
// the same refresh, a mode set, may lie outside it).
struct RefreshEvents {
    uint64_t frame = 0;
    Raster raster;
    std::vector<Event> events;
    size_t dropped = 0;  // writes past kMaxEvents, not kept
};

class EventLog : public TraceSink {
public:
    static constexpr size_t kMaxEvents = size_t{1} << 18;

    // Logs the writes of `machine` once added to it as a trace sink.
    explicit EventLog(const Machine& machine);

    const RefreshEvents& last() const { return last_; }     // the last complete refresh
    const RefreshEvents& current() const { return current_; }  // the refresh under way
    // The beam is in refresh `frame`: the one under way becomes the last when
    // it ended just before, and both are empty when `frame` follows later.
    // Writes do it themselves; a runner calls it to see refreshes that made
    // no writes (e.g. from the line hook).
    void roll_to(uint64_t frame);

    void on_port_write(const PortWrite& write) override;
    void on_vram_write(const VramWrite& write) override;

private:
    // An event at `time`, placed, in the refresh it belongs to.
    Event& add(EventKind kind, Picoseconds time);

    const Machine& machine_;
    RefreshEvents last_;
    RefreshEvents current_;
    Event spare_;  // what a write past kMaxEvents is written into
};

}  // namespace emu
