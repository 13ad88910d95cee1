// The emulated PC: routes the program's port and memory accesses to the VGA
// units, charges each access to the virtual clock, and moves the beam (and
// with it the scan-out) as virtual time passes.
//
// Beam events are line starts: the start of vertical retrace (frame count,
// start address latch, the frame handed to the sink), the frame's end and,
// with a frame sink, line 0 (a frame begins), so time passes in a few steps.
// The displayed lines are drawn lazily (see "drawing the displayed lines"
// below): each as it was when the beam started it, but only when something
// it may show is about to change or the frame ends, many at once. The plain
// scan-out (set_scanout_shortcuts(false)) makes every displayed line an
// event of its own instead.
//
// Skip-ahead: a program that polls input status 1 with nothing else in
// between sees the same value until the beam reaches the next status change.
// When two consecutive reads return the same value, the clock jumps to the
// last poll before that change (never past the stop time); the next read then
// sees it exactly when the unskipped loop would have. Such a loop costs about
// two reads per status change: a handful in the vertical blanking, two per
// horizontal blanking edge while lines are displayed (bit 0 changes there,
// and the machine cannot know which bit the loop tests).
//
// A wait that says which bits it tests (in8_until) goes straight to the first
// poll that sees them as wanted: a wait for vertical retrace crosses the
// displayed lines in one step, whatever bit 0 does meanwhile.
#include "emu/machine.h"

#include <algorithm>
#include <atomic>

#include "emu/bios.h"
#include "emu/bios_teletype.h"
#include "emu/display_timing.h"
#include "emu/keyboard.h"
#include "emu/scanout.h"
#include "emu/vga.h"

namespace emu {

namespace {
constexpr Picoseconds kNever = Beam::kNever;
constexpr uint8_t kOpenBus = 0xFF;
constexpr uint8_t kInputStatus0 = 0x00;
constexpr uint16_t kInputStatus0Port = 0x3C2;
// The BIOS clears the 64 KB window of the mode it sets with word stores.
constexpr Picoseconds kModeSetClearWords = 0x8000;
constexpr uint16_t kChain4PlaneBits = 0x0003;
}  // namespace

struct Machine::Impl {
    explicit Impl(const Profile& p) { set_profile(p); }

    void set_profile(const Profile& p) { profile = p; }

    Profile profile;  // a copy: callers may pass a temporary
    Vga vga;
    Beam beam;
    Keyboard keyboard;
    ScanOut scanout;
    FrameSink* sink = nullptr;
    bool scanout_shortcuts = true;

    Picoseconds now = 0;
    Picoseconds setup = 0;  // the program's instructions charged with the next access
    Picoseconds stop_time = kNever;
    std::atomic<bool> stop_requested{false};

    int next_line = 0;                // the next line start to handle
    Picoseconds next_event = kNever;  // its time
    uint64_t frames = 0;

    bool polling = false;  // the last access was a read of input status 1
    uint8_t poll_value = 0;
    Picoseconds poll_period = 0;      // what the last poll cost: the period of its loop
    double inverse_poll_period = 0;
    // Input status 1 as last read, and how long it keeps that value.
    StatusSpan status_span;

    bool trace_on = false;
    std::vector<PortWrite> trace;
    bool vram_trace_on = false;
    std::vector<VramWrite> vram_trace;
    std::vector<BiosCall> bios_calls;
    TraceSink* trace_sink = nullptr;
    size_t port_writes_sent = 0;  // to the sink
    uint64_t frames_begun = 0;    // the frame whose line 0 is the beam's origin
    uint8_t mode = bios::kModeText80x25;
    TextCursor cursor;  // the BIOS data area's cursor position
    bool interrupts = true;

    // --- time -------------------------------------------------------------
    void access(Picoseconds cost) {
        if (stop_requested.load(std::memory_order_relaxed) || now >= stop_time) throw MachineStopped{};
        now += setup + cost;
        setup = 0;
        polling = false;
        if (now >= next_event) run_events();
    }
    void pass_time(Picoseconds duration) {
        now += duration;
        if (now >= next_event) run_events();
    }

    // --- beam events --------------------------------------------------------
    int first_event_from(int line) const {
        const Timing& t = beam.timing();
        // With a sink a frame begins at line 0; its displayed lines are
        // events of their own only in the plain scan-out. Of the other lines
        // only the start of vertical retrace matters.
        if (sink && line < t.display_lines && (line == 0 || !scanout_shortcuts)) return line;
        if (line <= t.vretrace_start && t.vretrace_start < t.total_lines) return t.vretrace_start;
        return t.total_lines;
    }
    void schedule(int line) {
        next_line = line;
        next_event = beam.line_start(line);
    }
    [[gnu::noinline]] void run_events() {
        while (now >= next_event) {
            const Timing& t = beam.timing();
            int line = next_line;
            if (line >= t.total_lines) {
                close_frame_lines(t.display_lines);
                beam.next_frame();
                ++frames_begun;
                schedule(first_event_from(0));
                continue;
            }
            on_line_start(line, next_event);
            schedule(first_event_from(line + 1));
        }
    }
    void on_line_start(int line, Picoseconds time) {
        const Timing& t = beam.timing();
        if (line == t.vretrace_start) {
            close_frame_lines(line);
            scanout.vertical_retrace(vga, time, frames, sink);
            ++frames;
        }
        if (!sink) return;
        if (line == 0) {
            scanout.begin_frame(vga, t, t.refresh_hz());
            if (scanout_shortcuts) open_frame_lines();
        }
        if (!scanout_shortcuts && line < t.display_lines) scanout.render_lines(line, line, vga);
    }

    // --- drawing the displayed lines ------------------------------------------
    // With the shortcuts on, a displayed line is drawn when something it may
    // show is about to change, or when the frame ends: the lines the beam
    // started since are then drawn in one run, each as it was at its start,
    // since nothing they show changed in between. So every write that the
    // scan-out could see first draws the lines started before it
    // (draw_started_lines): port writes to the registers the scan-out reads
    // and the DAC, writes of video memory that the lines started by then may
    // show, the BIOS and the host's own writes.
    bool drawing_lines = false;        // a frame is under way
    int scan_line = 0;                 // the next line to draw
    Picoseconds scan_time = kNever;    // its start; never when none is left
    int started_line = -1;             // a line known to have started: the overlap test's cursor

    void set_scan_line(int line) {
        scan_line = line;
        started_line = std::max(started_line, line - 1);
        scan_time = drawing_lines && line < beam.timing().display_lines ? beam.line_start(line) : kNever;
    }
    void open_frame_lines() {
        drawing_lines = true;
        started_line = -1;
        set_scan_line(0);
    }
    // At the end of the frame (vertical retrace or the last line): the lines
    // above `end` not drawn yet have all started.
    void close_frame_lines(int end) {
        const int last = std::min(end, beam.timing().display_lines) - 1;
        if (scan_time != kNever && last >= scan_line) scanout.render_lines(scan_line, last, vga);
        drawing_lines = false;
        scan_time = kNever;
    }
    void draw_started_lines() {
        if (now >= scan_time) draw_lines_started_by(now);
    }
    [[gnu::noinline]] void draw_lines_started_by(Picoseconds t) {
        const int end = beam.timing().display_lines;
        int last = scan_line;
        while (last + 1 < end && beam.line_start(last + 1) <= t) ++last;
        scanout.render_lines(scan_line, last, vga);
        set_scan_line(last + 1);
    }
    // The last line started by t (never earlier than a time asked before).
    int last_line_started_by(Picoseconds t) {
        const int end = beam.timing().display_lines;
        while (started_line + 1 < end && beam.line_start(started_line + 1) <= t) ++started_line;
        return started_line;
    }
    // Whether a write of video memory at [from, from + count) that lasts
    // until `end` may show on a line not drawn yet that starts by then: if
    // not, it can be done at once, before or after drawing them. With chain-4
    // on a byte lands at its address with the low two bits cleared.
    bool write_may_show(uint16_t from, uint32_t count, Picoseconds end) {
        if (end < scan_time) return false;
        const int lines = last_line_started_by(end) - scan_line + 1;
        return scanout.may_show(vga, scan_line, lines, static_cast<uint16_t>(from - kChain4PlaneBits),
                                count + kChain4PlaneBits);
    }
    // Before a single access writes video memory at now.
    void before_write(uint16_t from, uint32_t count) {
        if (now >= scan_time && write_may_show(from, count, now)) draw_lines_started_by(now);
    }
    // The time before which a run of writes may go on at once when it may
    // show: the next beam event or the next line start.
    Picoseconds write_horizon() const { return std::min(next_event, scan_time); }

    uint8_t status_now() {
        StatusSpan& span = status_span;
        if (now >= span.from && now < span.until) return span.value;
        if (now >= span.until && span.from != kNever) {
            span = beam.span_after(span);  // a poll usually lands in the next span
            if (now < span.until) return span.value;
        }
        span = beam.span_at(now);
        return span.value;
    }
    // The sink or the way of drawing changed: a frame begins cleanly at the next line 0.
    void restart_frames() {
        scanout.abandon_frame();
        drawing_lines = false;
        scan_time = kNever;
        int line = static_cast<int>(beam.position(now).line);
        schedule(first_event_from(line + 1));
    }
    void retime() {
        status_span = StatusSpan{};  // the cached status no longer holds
        int line = beam.retime(now, timing_from_registers(vga.misc, vga.seq, vga.crtc));
        schedule(first_event_from(line + 1));
        started_line = -1;
        set_scan_line(line + 1);
    }

    // --- ports ----------------------------------------------------------------
    bool shapes_picture(uint16_t port) const;
    void write_port(uint16_t port, uint8_t value);
    uint8_t read_port(uint16_t port);
    uint8_t read_status();
    void skip_to_status_change();
    uint8_t poll_status_until(uint8_t mask, uint8_t value, Picoseconds loop);
    void skip_to_poll_matching(uint8_t mask, uint8_t value);
    // The first multiple of `cost` from now that reaches `time`.
    Picoseconds poll_at_or_after(Picoseconds time) const {
        const Picoseconds cost = poll_period;
        return now + (time - now + cost - 1) / cost * cost;
    }
    void record(uint16_t port, uint16_t value, uint8_t bits) {
        if (!trace_on && !trace_sink) return;
        const PortWrite write{now, port, value, bits, beam.status(now), interrupts};
        if (trace_on) trace.push_back(write);
        if (trace_sink) {
            trace_sink->on_port_write(write);
            ++port_writes_sent;
        }
    }
    void record_vram(uint16_t offset, uint32_t bytes) {
        const uint8_t mask = vga.seq.reg(seq::kMapMask);
        if (vram_trace_on) vram_trace.push_back(VramWrite{now, trace.size(), offset, bytes, mask});
        if (trace_sink) trace_sink->on_vram_write(VramWrite{now, port_writes_sent, offset, bytes, mask});
    }
    // Rows moved at once, each traced as the block move it is, at its own time.
    void record_vram_rows(uint16_t offset, uint32_t bytes, uint16_t rows, uint16_t stride, Picoseconds row_time) {
        if (!vram_trace_on && !trace_sink) return;
        const Picoseconds start = now;
        for (uint16_t r = 0; r < rows; ++r, offset = static_cast<uint16_t>(offset + stride)) {
            now = start + r * row_time;
            record_vram(offset, bytes);
        }
        now = start;
    }
    void record_bios(uint8_t interrupt, uint8_t function, uint8_t value) {
        if (trace_on) bios_calls.push_back(BiosCall{now, interrupt, function, value});
    }

    // --- video memory -------------------------------------------------------
    void write_byte(uint16_t offset, uint8_t value) { vga.vram.cpu_write(offset, value, vga.seq); }
    uint8_t read_byte(uint16_t offset) const { return vga.vram.cpu_read(offset, vga.seq, vga.gc); }
    // Runs `units` accesses of `op(i)` in batches that end before the next beam
    // event, line start or the stop time, so the scan-out sees memory as it
    // was written.
    template <typename Op>
    void block(uint32_t units, Op op);
    // The common case: a run of video memory accesses that ends before the
    // next beam event and starts its last access before the stop time can be
    // done at once, when what it writes shows on no line the beam starts
    // before its end without being drawn first.
    bool run_fits(uint32_t units) const {
        const Picoseconds cost = profile.instruction;
        const Picoseconds end = now + static_cast<Picoseconds>(units) * cost;
        return end < next_event && end - cost < stop_time && !stop_requested.load(std::memory_order_relaxed);
    }
    bool write_fits(uint16_t from, uint32_t count, uint32_t units) {
        return run_fits(units) && !write_may_show(from, count, now + static_cast<Picoseconds>(units) * profile.instruction);
    }
    [[gnu::noinline]] void copy_in_across_events(uint16_t offset, const uint8_t* source, uint16_t bytes) {
        block(bytes / 2u, [this, offset, source](uint32_t i) {
            auto at = static_cast<uint16_t>(offset + 2 * i);
            write_byte(at, source[2 * i]);
            write_byte(static_cast<uint16_t>(at + 1), source[2 * i + 1]);
        });
        if (bytes & 1) {
            access(profile.instruction);
            draw_started_lines();
            write_byte(static_cast<uint16_t>(offset + bytes - 1), source[bytes - 1]);
        }
    }
    // How many of `wanted` stretches of work of `each` end before `horizon`
    // and the stop time.
    uint16_t rows_that_fit(Picoseconds each, uint16_t wanted, Picoseconds horizon) const {
        if (stop_requested.load(std::memory_order_relaxed) || each <= 0) return 0;
        const Picoseconds room = std::min(horizon, stop_time) - now - 1;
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
        return rows != 0 && rows_that_fit(row_time, rows, next_event) == rows &&
               !write_may_show(offset, span, now + row_time * rows);
    }
    // Rows that fit, each taking `row_time`.
    void write_rows(uint16_t offset, const uint8_t* source, uint16_t row_bytes, uint16_t rows, uint16_t stride,
                    Picoseconds row_time) {
        record_vram_rows(offset, row_bytes, rows, stride, row_time);
        vga.vram.cpu_write_rows(offset, source, row_bytes, rows, stride, vga.seq);
        now += row_time * rows;
        polling = false;
    }
    void finish_run(uint32_t units) {
        now += static_cast<Picoseconds>(units) * profile.instruction;
        polling = false;
    }
};

// Whether a write to `port` may change what the scan-out shows: all but the
// index registers, the planes the processor writes (the sequencer's map
// mask), the graphics controller (the processor's side of memory) and the
// DAC's read and write positions.
bool Machine::Impl::shapes_picture(uint16_t port) const {
    switch (port) {
        case port::kSequencerIndex:
        case port::kGraphicsIndex:
        case port::kGraphicsData:
        case port::kCrtcIndex:
        case port::kDacReadIndex:
        case port::kDacWriteIndex:
            return false;
        case port::kSequencerData:
            return vga.seq.read_index() != seq::kMapMask;
        default:
            return true;
    }
}

void Machine::Impl::write_port(uint16_t port, uint8_t value) {
    if (shapes_picture(port)) {
        draw_started_lines();
        scanout.registers_changed();
    }
    switch (port) {
        case port::kAttributeWrite:
            vga.ac.write(value);
            break;
        case port::kMiscOutputWrite: {
            uint32_t clock = vga.misc.dot_clock_hz();
            vga.misc.write(value);
            if (clock != vga.misc.dot_clock_hz()) retime();
            break;
        }
        case port::kSequencerIndex:
            vga.seq.write_index(value);
            break;
        case port::kSequencerData:
            if (vga.seq.write_data(value)) retime();
            break;
        case port::kDacPelMask:
            vga.dac.set_pel_mask(value);
            break;
        case port::kDacReadIndex:
            vga.dac.set_read_index(value);
            break;
        case port::kDacWriteIndex:
            vga.dac.set_write_index(value);
            break;
        case port::kDacData:
            vga.dac.write_data(value);
            break;
        case port::kGraphicsIndex:
            vga.gc.write_index(value);
            break;
        case port::kGraphicsData:
            vga.gc.write_data(value);
            break;
        case port::kCrtcIndex:
            vga.crtc.write_index(value);
            break;
        case port::kCrtcData:
            if (vga.crtc.write_data(value)) retime();
            break;
        default:
            break;  // nothing listens there
    }
}

uint8_t Machine::Impl::read_port(uint16_t port) {
    switch (port) {
        case port::kAttributeWrite:
            return vga.ac.read_index();
        case port::kAttributeRead:
            return vga.ac.read_data();
        case kInputStatus0Port:
            return kInputStatus0;
        case port::kSequencerIndex:
            return vga.seq.read_index();
        case port::kSequencerData:
            return vga.seq.read_data();
        case port::kDacPelMask:
            return vga.dac.pel_mask();
        case port::kDacReadIndex:
            return vga.dac.state();
        case port::kDacWriteIndex:
            return vga.dac.write_index();
        case port::kDacData:
            return vga.dac.read_data();
        case port::kMiscOutputRead:
            return vga.misc.read();
        case port::kGraphicsIndex:
            return vga.gc.read_index();
        case port::kGraphicsData:
            return vga.gc.read_data();
        case port::kCrtcIndex:
            return vga.crtc.read_index();
        case port::kCrtcData:
            return vga.crtc.read_data();
        case port::kInputStatus1:
            vga.ac.reset_flip_flop();
            return status_now();
        default:
            return kOpenBus;
    }
}

uint8_t Machine::Impl::read_status() {
    bool chained = polling;
    const Picoseconds period = setup + kInDelay;
    if (period != poll_period) {
        poll_period = period;
        inverse_poll_period = 1.0 / static_cast<double>(period);
    }
    access(kInDelay);
    vga.ac.reset_flip_flop();
    uint8_t value = status_now();
    if (chained && value == poll_value) skip_to_status_change();
    polling = true;
    poll_value = value;
    return value;
}

void Machine::Impl::skip_to_status_change() {
    const Picoseconds cost = poll_period;
    // Never beyond the stop time: the poll at or after it must throw.
    Picoseconds change = std::min(status_span.until, stop_time);
    if (change == kNever || change <= now) return;
    // The poll that sees the change: ceil(gap / cost), from a reciprocal and
    // corrected exactly (a division here would cost more than the poll).
    const Picoseconds gap = change - now;
    auto polls = static_cast<Picoseconds>(static_cast<double>(gap) * inverse_poll_period);
    while (polls * cost < gap) ++polls;
    while (polls > 1 && (polls - 1) * cost >= gap) --polls;
    if (polls <= 1) return;
    pass_time((polls - 1) * cost);
}

uint8_t Machine::Impl::poll_status_until(uint8_t mask, uint8_t value, Picoseconds loop) {
    for (;;) {
        setup += loop;
        const uint8_t status = read_status();
        if ((status & mask) == value) return status;
        skip_to_poll_matching(mask, value);
    }
}

// After a read that did not match: moves the clock to just before the first
// poll that will. The polls on the grid of port_in from now either fall
// in spans whose tested bits differ from `value`, or in a span too short for
// any poll to land in. The search looks two frames ahead; a wait that finds
// nothing there (bits that never take the value) passes those frames and
// looks again, so the stop time and a stop request still end it.
void Machine::Impl::skip_to_poll_matching(uint8_t mask, uint8_t value) {
    const Picoseconds cost = poll_period;
    const Picoseconds horizon = now + 2 * beam.frame_ps();
    Picoseconds seen = kNever;  // when the matching poll reads
    StatusSpan span = beam.span_at(now, mask);
    while (span.until != kNever && span.until < horizon) {
        span = beam.span_after(span, mask);
        if ((span.value & mask) != value) continue;
        const Picoseconds poll = poll_at_or_after(span.from);
        if (poll < span.until) {
            seen = poll;
            break;
        }
    }
    if (seen == kNever) seen = poll_at_or_after(horizon);
    // The read before `seen` starts at seen - cost; one that would start at
    // or after the stop time throws, at the first poll there.
    Picoseconds start = seen - cost;
    if (stop_time != kNever && start >= stop_time) start = poll_at_or_after(stop_time);
    if (start > now) pass_time(start - now);
}

template <typename Op>
void Machine::Impl::block(uint32_t units, Op op) {
    const Picoseconds cost = profile.instruction;
    uint32_t done = 0;
    while (done < units) {
        draw_started_lines();
        const Picoseconds horizon = write_horizon();
        int64_t batch = units - done;
        if (cost > 0) {
            if (horizon != kNever) batch = std::min<int64_t>(batch, (horizon - now - 1) / cost);
            if (stop_time != kNever) batch = std::min<int64_t>(batch, (stop_time - now + cost - 1) / cost);
        }
        if (stop_requested.load(std::memory_order_relaxed)) batch = 0;
        if (batch <= 0) {
            access(cost);
            draw_started_lines();
            op(done++);
            continue;
        }
        for (int64_t i = 0; i < batch; ++i) op(done++);
        now += batch * cost;
        polling = false;
        if (now >= next_event) run_events();
    }
}

// --- Machine ------------------------------------------------------------------

Machine::Machine(const Profile& profile) : impl_(new Impl(profile)) {
    // Power-on: the BIOS has set the text mode.
    emu::bios_set_mode(impl_->vga, bios::kModeText80x25);
    impl_->beam.reset(0, timing_from_registers(impl_->vga.misc, impl_->vga.seq, impl_->vga.crtc));
    impl_->schedule(impl_->first_event_from(0));
}

Machine::~Machine() { delete impl_; }

void Machine::set_up_access(int instructions) { impl_->setup += impl_->profile.instructions(instructions); }
void Machine::execute(int instructions) { impl_->access(impl_->profile.instructions(instructions)); }
void Machine::execute_after(int instructions) {
    // Work between two reads of input status 1: they are no polling loop.
    impl_->polling = false;
    impl_->pass_time(impl_->profile.instructions(instructions));
}

void Machine::out8(uint16_t port, uint8_t value) {
    impl_->access(kOutDelay);
    impl_->record(port, value, 8);
    impl_->write_port(port, value);
}

void Machine::out16(uint16_t port, uint16_t value) {
    impl_->access(kOutDelay);
    impl_->record(port, value, 16);
    impl_->write_port(port, static_cast<uint8_t>(value));
    impl_->write_port(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t Machine::in8(uint16_t port) {
    if (port == port::kInputStatus1) return impl_->read_status();
    impl_->access(kInDelay);
    return impl_->read_port(port);
}

uint8_t Machine::in8_until(uint16_t port, uint8_t mask, uint8_t value, int loop_instructions) {
    const Picoseconds loop = impl_->profile.instructions(loop_instructions);
    if (port == port::kInputStatus1) return impl_->poll_status_until(mask, value, loop);
    for (;;) {
        impl_->setup += loop;
        const uint8_t read = in8(port);
        if ((read & mask) == value) return read;
    }
}

uint16_t Machine::in16(uint16_t port) {
    impl_->access(kInDelay);
    uint8_t low = impl_->read_port(port);
    uint8_t high = impl_->read_port(static_cast<uint16_t>(port + 1));
    return static_cast<uint16_t>(high << 8 | low);
}

uint8_t Machine::vram_read8(uint16_t offset) {
    impl_->access(0);
    return impl_->read_byte(offset);
}

void Machine::vram_write8(uint16_t offset, uint8_t value) {
    impl_->access(0);
    impl_->before_write(offset, 1);
    impl_->record_vram(offset, 1);
    impl_->write_byte(offset, value);
}

uint16_t Machine::vram_read16(uint16_t offset) {
    impl_->access(0);
    uint8_t low = impl_->read_byte(offset);
    uint8_t high = impl_->read_byte(static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>(high << 8 | low);
}

void Machine::vram_write16(uint16_t offset, uint16_t value) {
    impl_->access(0);
    impl_->before_write(offset, 2);
    impl_->record_vram(offset, 2);
    impl_->write_byte(offset, static_cast<uint8_t>(value));
    impl_->write_byte(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

// Block moves: each word or byte moved is an access; the code around the
// string instruction follows it (the ones that stop at the stop time have
// written what they wrote).
void Machine::vram_fill16(uint16_t offset, uint16_t value, uint16_t words) {
    Impl& m = *impl_;
    m.record_vram(offset, 2u * words);
    if (m.write_fits(offset, 2u * words, words)) {
        m.vga.vram.cpu_fill_run(offset, value, words, m.vga.seq);
        m.finish_run(words);
    } else {
        m.block(words, [&m, offset, value](uint32_t i) {
            auto at = static_cast<uint16_t>(offset + 2 * i);
            m.write_byte(at, static_cast<uint8_t>(value));
            m.write_byte(static_cast<uint16_t>(at + 1), static_cast<uint8_t>(value >> 8));
        });
    }
}

void Machine::vram_copy_in(uint16_t offset, const uint8_t* source, uint16_t bytes) {
    Impl& m = *impl_;
    m.record_vram(offset, bytes);
    // Words, then at most one trailing byte: one access each.
    const uint32_t accesses = bytes / 2u + (bytes & 1u);
    if (m.write_fits(offset, bytes, accesses)) [[likely]] {
        m.vga.vram.cpu_write_run(offset, source, bytes, m.vga.seq);
        m.finish_run(accesses);
    } else {
        m.copy_in_across_events(offset, source, bytes);
    }
}

void Machine::vram_copy_in_rows(uint16_t offset, const uint8_t* source, uint16_t row_bytes, uint16_t rows,
                                uint16_t stride, int row_instructions) {
    Impl& m = *impl_;
    // Each row is a block move (vram_copy_in) and the program's code after it.
    const Picoseconds row_time = (row_bytes / 2u + (row_bytes & 1u)) * m.profile.instruction +
                                 m.profile.instructions(row_instructions);
    if (m.rows_fit(offset, row_bytes, rows, stride, row_time)) [[likely]] {
        m.write_rows(offset, source, row_bytes, rows, stride, row_time);
        rows = 0;
    }
    while (rows != 0) {
        // The rows that end before the next beam event, line start and the
        // stop time go at once, a row across one as vram_copy_in moves it.
        m.draw_started_lines();
        uint16_t batch = m.rows_that_fit(row_time, rows, m.write_horizon());
        if (batch == 0) {
            vram_copy_in(offset, source, row_bytes);
            execute_after(row_instructions);
            batch = 1;
        } else {
            m.write_rows(offset, source, row_bytes, batch, stride, row_time);
        }
        rows = static_cast<uint16_t>(rows - batch);
        source += static_cast<size_t>(row_bytes) * batch;
        offset = static_cast<uint16_t>(offset + stride * batch);
    }
}

void Machine::vram_copy_out(uint8_t* destination, uint16_t offset, uint16_t bytes) {
    Impl& m = *impl_;
    const auto read_word = [&m, offset, destination](uint32_t i) {
        auto at = static_cast<uint16_t>(offset + 2 * i);
        destination[2 * i] = m.read_byte(at);
        destination[2 * i + 1] = m.read_byte(static_cast<uint16_t>(at + 1));
    };
    // Reads change nothing the scan-out shows: only the beam events and the
    // stop time cut them.
    if (m.run_fits(bytes / 2u)) {
        for (uint32_t i = 0; i < bytes / 2u; ++i) read_word(i);
        m.finish_run(bytes / 2u);
    } else {
        m.block(bytes / 2u, read_word);
    }
    if (bytes & 1) {
        m.access(m.profile.instruction);
        destination[bytes - 1] = m.read_byte(static_cast<uint16_t>(offset + bytes - 1));
    }
}

void Machine::bios_set_mode(uint8_t mode) {
    Impl& m = *impl_;
    m.record_bios(bios::kVideoInterrupt, bios::kSetMode, mode);
    const bool known = mode == bios::kMode320x200x256 || mode == bios::kModeText80x25;
    // The BIOS programs the registers first, then clears the mode's memory:
    // the new timing runs while the clear takes its time.
    m.access(m.profile.instructions(bios::kModeSetInstructions));
    if (!known) return;
    m.draw_started_lines();
    m.scanout.registers_changed();
    if (!emu::bios_set_mode(m.vga, mode)) return;
    m.mode = mode;
    bios_set_cursor(m.vga, m.cursor, 0, 0);
    m.retime();
    m.pass_time(kModeSetClearWords * m.profile.instruction);
}

void Machine::console_write(const char* text, size_t length) {
    Impl& m = *impl_;
    if (m.mode != bios::kModeText80x25 || length == 0) return;
    m.draw_started_lines();
    for (size_t i = 0; i < length; ++i) dos_console_put(m.vga, m.cursor, static_cast<uint8_t>(text[i]));
    m.polling = false;
    m.pass_time(static_cast<Picoseconds>(length) * m.profile.instructions(bios::kTeletypeInstructions));
}

bool Machine::bios_key_waiting() {
    impl_->record_bios(bios::kKeyboardInterrupt, bios::kKeyWaiting, 0);
    impl_->access(impl_->profile.instructions(bios::kKeyCheckInstructions));
    return impl_->keyboard.any_waiting(impl_->now);
}

void Machine::set_interrupts_enabled(bool enabled) { impl_->interrupts = enabled; }
bool Machine::interrupts_enabled() const { return impl_->interrupts; }

void Machine::pause(Picoseconds duration) {
    impl_->polling = false;
    impl_->pass_time(duration);
}

Picoseconds Machine::now() const { return impl_->now; }
const Profile& Machine::profile() const { return impl_->profile; }
void Machine::set_profile(const Profile& profile) { impl_->set_profile(profile); }
void Machine::advance(Picoseconds duration) { pause(duration); }

void Machine::press_key(uint16_t scan_and_ascii) { impl_->keyboard.press_at(impl_->now, scan_and_ascii); }
void Machine::press_key_at(Picoseconds time, uint16_t scan_and_ascii) {
    impl_->keyboard.press_at(time, scan_and_ascii);
}
int Machine::keys_waiting() const { return impl_->keyboard.waiting(impl_->now); }
uint16_t Machine::read_key() { return impl_->keyboard.take(impl_->now); }

void Machine::stop_at(Picoseconds time) { impl_->stop_time = time; }
// The one call that another thread (a window's event loop) may make while the
// program runs: the flag is atomic and read by every access.
void Machine::request_stop() { impl_->stop_requested.store(true, std::memory_order_relaxed); }

void Machine::set_frame_sink(FrameSink* sink) {
    Impl& m = *impl_;
    if (sink == m.sink) return;
    m.sink = sink;
    m.restart_frames();
}

void Machine::set_scanout_shortcuts(bool on) {
    impl_->scanout_shortcuts = on;
    impl_->scanout.set_reuse(on);
    impl_->restart_frames();
}

bool Machine::stop_requested() const { return impl_->stop_requested.load(std::memory_order_relaxed); }

uint64_t Machine::frames_completed() const { return impl_->frames; }

void Machine::set_trace(bool enabled) { impl_->trace_on = enabled; }
const std::vector<PortWrite>& Machine::trace() const { return impl_->trace; }
void Machine::set_vram_trace(bool enabled) { impl_->vram_trace_on = enabled; }
const std::vector<VramWrite>& Machine::vram_trace() const { return impl_->vram_trace; }
const std::vector<BiosCall>& Machine::bios_calls() const { return impl_->bios_calls; }
void Machine::clear_trace() {
    impl_->trace.clear();
    impl_->vram_trace.clear();
    impl_->bios_calls.clear();
}

void Machine::set_trace_sink(TraceSink* sink) { impl_->trace_sink = sink; }

uint8_t Machine::plane_byte(int plane, uint16_t offset) const {
    return impl_->vga.vram.plane_byte(plane, offset);
}
void Machine::set_plane_byte(int plane, uint16_t offset, uint8_t value) {
    impl_->draw_started_lines();
    impl_->vga.vram.set_plane_byte(plane, offset, value);
}
uint8_t Machine::misc_output() const { return impl_->vga.misc.read(); }
uint8_t Machine::sequencer_reg(uint8_t index) const { return impl_->vga.seq.reg(index); }
uint8_t Machine::crtc_reg(uint8_t index) const { return impl_->vga.crtc.reg(index); }
uint8_t Machine::graphics_reg(uint8_t index) const { return impl_->vga.gc.reg(index); }
uint8_t Machine::attribute_reg(uint8_t index) const { return impl_->vga.ac.reg(index); }
uint8_t Machine::dac_component(uint8_t entry, int component) const {
    return impl_->vga.dac.component(entry, component);
}
uint8_t Machine::bios_mode() const { return impl_->mode; }
int Machine::cursor_row() const { return impl_->cursor.row; }
int Machine::cursor_column() const { return impl_->cursor.column; }
uint16_t Machine::start_address() const { return impl_->vga.crtc.start_address(); }
uint16_t Machine::line_compare() const { return impl_->vga.crtc.line_compare(); }
double Machine::refresh_hz() const {
    return timing_from_registers(impl_->vga.misc, impl_->vga.seq, impl_->vga.crtc).refresh_hz();
}
int Machine::scan_line() const {
    const Beam& beam = impl_->beam;
    return static_cast<int>(beam.position(impl_->now).line % beam.timing().total_lines);
}
bool Machine::in_vertical_retrace() const { return (input_status() & status::kVerticalRetrace) != 0; }
uint8_t Machine::input_status() const { return impl_->beam.status(impl_->now); }

BeamPlace Machine::beam_place(Picoseconds time) const {
    const Beam& beam = impl_->beam;
    const BeamPosition p = beam.position(time);
    const int64_t total = beam.timing().total_lines;
    return BeamPlace{impl_->frames_begun + static_cast<uint64_t>(p.line / total), static_cast<int>(p.line % total),
                     p.dot};
}

PortSelection Machine::port_selection() const {
    const Vga& vga = impl_->vga;
    return PortSelection{vga.seq.read_index(), vga.crtc.read_index(), vga.gc.read_index(),
                         static_cast<uint8_t>(vga.ac.read_index() & ac::kIndexMask), vga.ac.expects_data(),
                         vga.dac.write_index(), vga.dac.write_component()};
}

}  // namespace emu
