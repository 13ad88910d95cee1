// The page's inspector reads the emulated VGA through these: a snapshot of
// every register of every unit (named, with its fields decoded), the DAC, the
// beam and the raster's shape as JSON text, and video memory as bytes. Only
// called while the inspector is open, between two refreshes or while the
// program waits at a scan line: nothing here runs while the show plays alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/event_log.h"
#include "emu/machine.h"

namespace web {

// Video memory as the adapter holds it: four bytes an address, planes 0-3
// (65536 addresses, 256 KB).
inline constexpr size_t kVideoMemoryBytes = 4 * 65536;

// The refresh the page shows now: its number and virtual time.
struct ShownRefresh {
    uint64_t number = 0;
    emu::Picoseconds time = 0;
};

// JSON: {"refresh":{..},"beam":{..},"raster":{..},"decoded":{..},
// "units":[{"unit","title","ports","registers":[{"index","name","value",
// "fields"}]}],"dac":[r,g,b, ...768 six-bit values]}.
std::string inspector_json(const emu::Machine& machine, const ShownRefresh& shown);

// Fills `out` (kVideoMemoryBytes) with address a's four plane bytes at 4a..4a+3.
void copy_video_memory(const emu::Machine& machine, uint8_t* out);

// The writes of one refresh for the event view: a JSON header
// {"frame","raster":{"display_dots","display_lines","line_dots",
// "total_lines"},"count","dropped"} and a table of kEventColumns numbers a
// write, in the order made: kind (0 port, 1 video memory), the unit reached
// (emu::Unit, 0 for none), line, dot, bytes (video memory).
inline constexpr int kEventColumns = 5;
std::string events_json(const emu::RefreshEvents& refresh);
std::vector<int32_t> event_table(const emu::RefreshEvents& refresh);
// One write in words: {"seconds","line","dot","label","details"}.
std::string event_json(const emu::Event& event);

}  // namespace web
