/*
 * Keeps the port and video-memory writes of the refresh under way and the one before it, and turns
 * them into text for display. Each write passes through add, which finds its refresh, line and dot
 * from the machine's beam, calls roll_to so the lists follow the beam, and then fills in an event.
 * roll_to only ever moves forward: a time in an older refresh leaves the lists as they are.
 */
#include "emu/event_log.h"

#include <cstdio>

namespace emu {
namespace {

constexpr int kWordBits = 16;

// The low four bits only, plane 3 first: 05h gives "0101b".
std::string mask_bits(uint8_t mask) {
    constexpr int kPlanes = 4;
    std::string text;
    for (int plane = kPlanes - 1; plane >= 0; --plane) text += ((mask >> plane) & 1) ? '1' : '0';
    return text + "b";
}

}  // namespace

std::string event_label(const Event& event) {
    if (event.kind == EventKind::kVram) return "video memory";
    return describe_write(event.port, event.reached.reached);
}

std::string event_details(const Event& event) {
    char text[96];
    if (event.kind == EventKind::kVram) {
        std::snprintf(text, sizeof text, "offset %04Xh, %u bytes, map mask %s", event.offset, event.bytes,
                      mask_bits(event.map_mask).c_str());
        return text;
    }
    // Word writes show four hex digits, byte writes two: a 16-bit write of 1234h to 3D4h gives
    // "out 3D4h, 1234h".
    std::snprintf(text, sizeof text, "out %03Xh, %0*Xh", event.port, event.bits == kWordBits ? 4 : 2, event.value);
    const ReachedRegister& r = event.reached.reached;
    // A write that only selects an index gets no field list.
    const std::string fields = r.selects ? "" : register_fields(r.unit, r.index, event.reached.data);
    return fields.empty() ? std::string(text) : std::string(text) + ": " + fields;
}

EventLog::EventLog(const Machine& machine) : machine_(machine) {
    const BeamPlace place = machine.beam_place(machine.now());
    current_.frame = place.frame;
    current_.raster = machine.raster();
}

void EventLog::roll_to(uint64_t frame) {
    if (frame <= current_.frame) return;
    last_ = std::move(current_);
    // When a whole refresh passed between the two, the last one is shown empty under its own
    // number rather than as the older refresh.
    if (frame > last_.frame + 1) {
        // The refresh before `frame` made no writes.
        last_.events.clear();
        last_.dropped = 0;
        last_.frame = frame - 1;
    }
    current_ = RefreshEvents{frame, machine_.raster(), {}, 0};
    current_.events.reserve(last_.events.size());
}

Event& EventLog::add(EventKind kind, Picoseconds time) {
    const BeamPlace place = machine_.beam_place(time);
    roll_to(place.frame);
    // Past kMaxEvents the caller still gets an event to fill in, but it is spare_, overwritten
    // each time, and only the count grows.
    Event* event = &spare_;
    if (current_.events.size() < kMaxEvents) {
        event = &current_.events.emplace_back();
    } else {
        ++current_.dropped;
    }
    *event = Event{};
    event->kind = kind;
    event->time = time;
    event->line = place.line;
    event->dot = place.dot;
    return *event;
}

void EventLog::on_port_write(const PortWrite& write) {
    Event& event = add(EventKind::kPort, write.time);
    event.port = write.port;
    event.value = write.value;
    event.bits = write.bits;
    // The selection is read here, before the machine applies the write.
    event.reached = write_reached(write.port, write.value, write.bits, machine_.port_selection());
}

void EventLog::on_vram_write(const VramWrite& write) {
    Event& event = add(EventKind::kVram, write.time);
    event.offset = write.offset;
    event.bytes = write.bytes;
    event.map_mask = write.map_mask;
}

}  // namespace emu
