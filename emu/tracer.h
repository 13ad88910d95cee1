// The tracer: what the program did to the machine, for tests and tools to
// look at afterwards. Port writes (with what the program could have known of
// the beam at the time) and BIOS calls when the port trace is on; writes of
// video memory when the video-memory trace is on, apart from the port trace
// since a whole show draws millions of runs. Both are off until enabled.
// Trace sinks (a file being written, the inspector's event log, both at once)
// get every port and video-memory write as it is made, in the order they
// were added.
// Not traced: reads, and the host's own writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "emu/machine.h"

namespace emu {

class Tracer {
public:
    void set_ports(bool on) { ports_ = on; }
    void set_vram(bool on) { vram_ = on; }
    // A sink added twice gets each write once.
    void add_sink(TraceSink* sink) {
        if (sink && std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
    }
    void remove_sink(TraceSink* sink) { std::erase(sinks_, sink); }
    bool ports() const { return ports_; }
    // Whether port or video-memory writes are wanted, in a list or by a sink.
    bool wants_ports() const { return ports_ || !sinks_.empty(); }
    bool wants_vram() const { return vram_ || !sinks_.empty(); }

    void port_write(const PortWrite& write) {
        if (ports_) port_writes_.push_back(write);
        if (sinks_.empty()) return;
        for (TraceSink* sink : sinks_) sink->on_port_write(write);
        ++sent_;
    }
    void bios_call(const BiosCall& call) { bios_calls_.push_back(call); }
    // A write of video memory, placed among the port writes traced before it.
    void vram_write(Picoseconds time, uint16_t offset, uint32_t bytes, uint8_t map_mask) {
        if (vram_) vram_writes_.push_back(VramWrite{time, port_writes_.size(), offset, bytes, map_mask});
        for (TraceSink* sink : sinks_) sink->on_vram_write(VramWrite{time, sent_, offset, bytes, map_mask});
    }
    // Rows moved at once, each traced as the block move it is, at its own time.
    void vram_rows(Picoseconds start, uint16_t offset, uint32_t bytes, uint16_t rows, uint16_t stride,
                   Picoseconds row_time, uint8_t map_mask) {
        for (uint16_t r = 0; r < rows; ++r, offset = static_cast<uint16_t>(offset + stride))
            vram_write(start + r * row_time, offset, bytes, map_mask);
    }

    const std::vector<PortWrite>& port_writes() const { return port_writes_; }
    const std::vector<VramWrite>& vram_writes() const { return vram_writes_; }
    const std::vector<BiosCall>& bios_calls() const { return bios_calls_; }
    void clear() {
        port_writes_.clear();
        vram_writes_.clear();
        bios_calls_.clear();
    }

private:
    bool ports_ = false;
    bool vram_ = false;
    std::vector<TraceSink*> sinks_;
    size_t sent_ = 0;  // port writes sent to the sinks
    std::vector<PortWrite> port_writes_;
    std::vector<VramWrite> vram_writes_;
    std::vector<BiosCall> bios_calls_;
};

}  // namespace emu
