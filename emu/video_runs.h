// Video memory as the processor reaches it through the window at A000h: single
// byte and word accesses, and the runs of a string instruction (a fill, a
// block move in or out, the rows of a bitmap plane), each word or byte of a
// run costing one instruction.
//
// A run is done at once when it ends before the next beam event and the stop
// time and what it writes shows on no line the beam starts before its end
// without being drawn first (the common case). Otherwise it goes in batches
// that end before the next beam event, line start or the stop time, so the
// scan-out sees memory as it was written, and a run stopped at the stop time
// has written what it wrote.
// Not emulated: the processor's own timing of memory (wait states, the
// prefetch queue): an access costs its instructions.
#pragma once

#include <algorithm>
#include <cstdint>

#include "emu/beam_scheduler.h"
#include "emu/clock.h"
#include "emu/line_drawer.h"
#include "emu/status_poller.h"
#include "emu/tracer.h"
#include "emu/vga.h"

namespace emu {

class VideoRuns {
public:
    VideoRuns(VirtualClock& clock, Vga& vga, LineDrawer& drawer, BeamScheduler& scheduler, StatusPoller& poller,
              Tracer& tracer)
        : clock_(clock), vga_(vga), drawer_(drawer), scheduler_(scheduler), poller_(poller), tracer_(tracer) {}

    // Single accesses, already charged: a write first draws the lines that may show it.
    uint8_t read_byte(uint16_t offset) const { return vga_.vram.cpu_read(offset, vga_.seq, vga_.gc); }
    void write8(uint16_t offset, uint8_t value) {
        drawer_.before_write(clock_.now(), offset, 1);
        record(offset, 1);
        write_byte(offset, value);
    }
    void write16(uint16_t offset, uint16_t value) {
        drawer_.before_write(clock_.now(), offset, 2);
        record(offset, 2);
        write_byte(offset, static_cast<uint8_t>(value));
        write_byte(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
    }

    // Runs: each word or byte moved is an access.
    void fill16(uint16_t offset, uint16_t value, uint16_t words) {
        record(offset, 2u * words);
        if (write_fits(offset, 2u * words, words)) {
            vga_.vram.cpu_fill_run(offset, value, words, vga_.seq);
            finish_run(words);
        } else {
            fill16_across_events(offset, value, words);
        }
    }
    void copy_in(uint16_t offset, const uint8_t* source, uint16_t bytes) {
        record(offset, bytes);
        // Words, then at most one trailing byte: one access each.
        const uint32_t accesses = bytes / 2u + (bytes & 1u);
        if (write_fits(offset, bytes, accesses)) [[likely]] {
            vga_.vram.cpu_write_run(offset, source, bytes, vga_.seq);
            finish_run(accesses);
        } else {
            copy_in_across_events(offset, source, bytes);
        }
    }
    // `rows` block moves `stride` apart, each followed by `row_code` of the
    // program's own time.
    void copy_in_rows(uint16_t offset, const uint8_t* source, uint16_t row_bytes, uint16_t rows, uint16_t stride,
                      Picoseconds row_code) {
        const Picoseconds row_time = (row_bytes / 2u + (row_bytes & 1u)) * unit() + row_code;
        if (rows_fit(offset, row_bytes, rows, stride, row_time)) [[likely]] {
            write_rows(offset, source, row_bytes, rows, stride, row_time);
        } else {
            copy_in_rows_across_events(offset, source, row_bytes, rows, stride, row_code, row_time);
        }
    }
    void copy_out(uint8_t* destination, uint16_t offset, uint16_t bytes);

private:
    Picoseconds unit() const { return clock_.profile().instruction; }
    void access(Picoseconds cost) {
        clock_.access(cost);
        poller_.interrupt();
        scheduler_.run_due();
    }
    void write_byte(uint16_t offset, uint8_t value) { vga_.vram.cpu_write(offset, value, vga_.seq); }
    void record(uint16_t offset, uint32_t bytes) {
        if (tracer_.wants_vram()) tracer_.vram_write(clock_.now(), offset, bytes, vga_.seq.reg(seq::kMapMask));
    }
    // Runs `units` accesses of `op(i)` in batches.
    template <typename Op>
    void block(uint32_t units, Op op);
    // A run of `units` accesses that ends before the next beam event and
    // starts its last access before the stop time.
    bool run_fits(uint32_t units) const {
        const Picoseconds cost = unit();
        const Picoseconds end = clock_.now() + static_cast<Picoseconds>(units) * cost;
        return end < scheduler_.next_event() && end - cost < clock_.stop_time() && !clock_.stop_requested();
    }
    bool write_fits(uint16_t from, uint32_t count, uint32_t units) {
        return run_fits(units) &&
               !drawer_.write_may_show(from, count, clock_.now() + static_cast<Picoseconds>(units) * unit());
    }
    [[gnu::noinline]] void fill16_across_events(uint16_t offset, uint16_t value, uint16_t words);
    [[gnu::noinline]] void copy_in_across_events(uint16_t offset, const uint8_t* source, uint16_t bytes);
    [[gnu::noinline]] void copy_in_rows_across_events(uint16_t offset, const uint8_t* source, uint16_t row_bytes,
                                                      uint16_t rows, uint16_t stride, Picoseconds row_code,
                                                      Picoseconds row_time);
    // How many of `wanted` stretches of work of `each` end before `horizon`
    // and the stop time.
    uint16_t rows_that_fit(Picoseconds each, uint16_t wanted, Picoseconds horizon) const {
        if (clock_.stop_requested() || each <= 0) return 0;
        const Picoseconds room = std::min(horizon, clock_.stop_time()) - clock_.now() - 1;
        if (room >= each * wanted) return wanted;  // the usual case: no division
        if (room < each) return 0;
        return static_cast<uint16_t>(room / each);
    }
    // The usual case of a bitmap plane: all rows end before the next beam
    // event and the stop time, on no line the beam starts meanwhile. The
    // addresses from the first row's start to the last row's end hold them.
    bool rows_fit(uint16_t offset, uint16_t row_bytes, uint16_t rows, uint16_t stride, Picoseconds row_time) {
        const auto span = static_cast<uint32_t>(
            std::min<uint64_t>(static_cast<uint64_t>(rows - 1) * stride + row_bytes, VideoMemory::kPlaneSize));
        return rows != 0 && rows_that_fit(row_time, rows, scheduler_.next_event()) == rows &&
               !drawer_.write_may_show(offset, span, clock_.now() + row_time * rows);
    }
    // Rows that fit, each taking `row_time`.
    void write_rows(uint16_t offset, const uint8_t* source, uint16_t row_bytes, uint16_t rows, uint16_t stride,
                    Picoseconds row_time) {
        if (tracer_.wants_vram())
            tracer_.vram_rows(clock_.now(), offset, row_bytes, rows, stride, row_time, vga_.seq.reg(seq::kMapMask));
        vga_.vram.cpu_write_rows(offset, source, row_bytes, rows, stride, vga_.seq);
        clock_.pass(row_time * rows);
        poller_.interrupt();
    }
    void finish_run(uint32_t units) {
        clock_.pass(static_cast<Picoseconds>(units) * unit());
        poller_.interrupt();
    }

    VirtualClock& clock_;
    Vga& vga_;
    LineDrawer& drawer_;
    BeamScheduler& scheduler_;
    StatusPoller& poller_;
    Tracer& tracer_;
};

}  // namespace emu
