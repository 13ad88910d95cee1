// The emulated PC: routes the program's port and memory accesses to the VGA
// units, and lets the units that each do one job do it: the virtual clock
// charges each access (emu/clock.h); the beam scheduler stops at the line
// starts that matter as time passes (emu/beam_scheduler.h); the line drawer
// draws the displayed lines lazily, before anything they show changes
// (emu/line_drawer.h); the status poller answers input status 1 and skips the
// polls that cannot see a change (emu/status_poller.h); the port bus finds the
// unit at each port and what a write there does (emu/port_bus.h); video
// memory runs do the processor's accesses at A000h, at once between beam
// events (emu/video_runs.h); the tracer keeps what the program did
// (emu/tracer.h).
//
// What stays here: the order of things in an access (charge, then the beam
// events due, then the write, the lines that may show it drawn first), the
// BIOS calls, and the re-timing when a write changes the timing.
#include "emu/machine.h"

#include <algorithm>

#include "emu/beam_scheduler.h"
#include "emu/bios.h"
#include "emu/bios_teletype.h"
#include "emu/bios_timer.h"
#include "emu/display_timing.h"
#include "emu/keyboard.h"
#include "emu/line_drawer.h"
#include "emu/port_bus.h"
#include "emu/status_poller.h"
#include "emu/tracer.h"
#include "emu/vga.h"
#include "emu/video_runs.h"

namespace emu {

namespace {
// The BIOS clears the 64 KB window of the mode it sets with word stores.
constexpr Picoseconds kModeSetClearWords = 0x8000;
// The longest step of virtual time in the BIOS's wait for a keystroke.
constexpr Picoseconds kKeyWaitStep = kPicosecondsPerSecond / 1000;
}  // namespace

struct Machine::Impl {
    explicit Impl(VirtualClock& machine_clock) : clock(machine_clock) {
        // Power-on: the BIOS has set the text mode.
        emu::bios_set_mode(vga, bios::kModeText80x25);
        scheduler.start(timing_from_registers(vga.misc, vga.seq, vga.crtc));
    }

    VirtualClock& clock;  // the façade's (machine.h)
    Vga vga;
    Beam beam;
    LineDrawer drawer{vga, beam};
    BeamScheduler scheduler{clock, beam, drawer};
    StatusPoller poller;
    Tracer tracer;
    Keyboard keyboard;
    VideoRuns runs{clock, vga, drawer, scheduler, poller, tracer};
    uint8_t mode = bios::kModeText80x25;
    TextCursor cursor;  // the BIOS data area's cursor position
    bool interrupts = true;

    // --- time -------------------------------------------------------------
    void access(Picoseconds cost) {
        clock.access(cost);
        poller.interrupt();
        scheduler.run_due();
    }
    void pass_time(Picoseconds duration) {
        clock.pass(duration);
        scheduler.run_due();
    }
    // The BIOS's wait for a keystroke: time passes in steps no longer than
    // kKeyWaitStep, so that a key the frame sink presses meanwhile (stamped
    // with the time of the step's end) is taken at most a step after the
    // frame it came with, and straight to a key pressed for a later moment.
    void wait_for_key() {
        while (!keyboard.any_waiting(clock.now())) {
            if (clock.stopped()) throw MachineStopped{};
            const Picoseconds until = std::min({keyboard.next_arrival(VirtualClock::kNever), clock.stop_time(),
                                                clock.now() + kKeyWaitStep});
            poller.interrupt();
            pass_time(until - clock.now());
        }
    }
    // The sink or the way of drawing changed: a frame begins cleanly at the next line 0.
    void restart_frames() {
        drawer.restart();
        scheduler.reschedule(clock.now());
    }
    void retime() {
        poller.retimed();
        const int line = scheduler.retime(clock.now(), timing_from_registers(vga.misc, vga.seq, vga.crtc));
        drawer.retimed(line);
    }

    // --- ports ----------------------------------------------------------------
    void write_port(uint16_t port, uint8_t value) {
        const WriteEffect effect = port_bus::write_effect(vga, port, value);
        if (effect != WriteEffect::kNone) drawer.draw_started(clock.now());
        port_bus::write(vga, port, value);
        if (effect == WriteEffect::kTiming) retime();
    }
    uint8_t read_port(uint16_t port) {
        if (port != port::kInputStatus1) return port_bus::read(vga, port);
        vga.ac.reset_flip_flop();
        return poller.status(beam, clock.now());
    }
    void record(uint16_t port, uint16_t value, uint8_t bits) {
        if (tracer.wants_ports())
            tracer.port_write(PortWrite{clock.now(), port, value, bits, beam.status(clock.now()), interrupts});
    }
    void record_bios(uint8_t interrupt, uint8_t function, uint8_t value) {
        if (tracer.ports()) tracer.bios_call(BiosCall{clock.now(), interrupt, function, value});
    }

    // --- input status 1 -----------------------------------------------------
    uint8_t read_status() {
        const bool chained = poller.begin_poll(clock.setup() + kInDelay);
        access(kInDelay);
        vga.ac.reset_flip_flop();
        const uint8_t value = poller.status(beam, clock.now());
        if (chained && value == poller.last()) {
            const Picoseconds skip = poller.skip_to_change(clock.now(), clock.stop_time());
            if (skip > 0) pass_time(skip);
        }
        poller.polled(value);
        return value;
    }
    uint8_t poll_status_until(uint8_t mask, uint8_t value, Picoseconds loop) {
        for (;;) {
            clock.set_up(loop);
            const uint8_t status = read_status();
            if ((status & mask) == value) return status;
            const Picoseconds start = poller.next_read_matching(beam, clock.now(), clock.stop_time(), mask, value);
            if (start > clock.now()) pass_time(start - clock.now());
        }
    }
};

// --- Machine ------------------------------------------------------------------

Machine::Machine(const Profile& profile) : clock_(profile), impl_(new Impl(clock_)) {}

Machine::~Machine() { delete impl_; }

void Machine::execute(int instructions) { impl_->access(impl_->clock.instructions(instructions)); }
void Machine::execute_after(int instructions) {
    // Work between two reads of input status 1: they are no polling loop.
    impl_->poller.interrupt();
    impl_->pass_time(impl_->clock.instructions(instructions));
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
    const Picoseconds loop = impl_->clock.instructions(loop_instructions);
    if (port == port::kInputStatus1) return impl_->poll_status_until(mask, value, loop);
    for (;;) {
        impl_->clock.set_up(loop);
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

// A single access of video memory costs the bus nothing beyond its set-up.
uint8_t Machine::vram_read8(uint16_t offset) {
    impl_->access(0);
    return impl_->runs.read_byte(offset);
}

void Machine::vram_write8(uint16_t offset, uint8_t value) {
    impl_->access(0);
    impl_->runs.write8(offset, value);
}

uint16_t Machine::vram_read16(uint16_t offset) {
    impl_->access(0);
    uint8_t low = impl_->runs.read_byte(offset);
    uint8_t high = impl_->runs.read_byte(static_cast<uint16_t>(offset + 1));
    return static_cast<uint16_t>(high << 8 | low);
}

void Machine::vram_write16(uint16_t offset, uint16_t value) {
    impl_->access(0);
    impl_->runs.write16(offset, value);
}

void Machine::vram_fill16(uint16_t offset, uint16_t value, uint16_t words) { impl_->runs.fill16(offset, value, words); }

void Machine::vram_copy_in(uint16_t offset, const uint8_t* source, uint16_t bytes) {
    impl_->runs.copy_in(offset, source, bytes);
}

void Machine::vram_copy_in_rows(uint16_t offset, const uint8_t* source, uint16_t row_bytes, uint16_t rows,
                                uint16_t stride, int row_instructions) {
    impl_->runs.copy_in_rows(offset, source, row_bytes, rows, stride, impl_->clock.instructions(row_instructions));
}

void Machine::vram_copy_out(uint8_t* destination, uint16_t offset, uint16_t bytes) {
    impl_->runs.copy_out(destination, offset, bytes);
}

void Machine::bios_set_mode(uint8_t mode) {
    Impl& m = *impl_;
    m.record_bios(bios::kVideoInterrupt, bios::kSetMode, mode);
    const bool known = mode == bios::kMode320x200x256 || mode == bios::kModeText80x25;
    // The BIOS programs the registers first, then clears the mode's memory:
    // the new timing runs while the clear takes its time.
    m.access(m.clock.instructions(bios::kModeSetInstructions));
    if (!known) return;
    m.drawer.draw_started(m.clock.now());
    if (!emu::bios_set_mode(m.vga, mode)) return;
    m.mode = mode;
    bios_set_cursor(m.vga, m.cursor, 0, 0);
    m.retime();
    m.pass_time(kModeSetClearWords * m.clock.profile().instruction);
}

void Machine::console_write(const char* text, size_t length) {
    Impl& m = *impl_;
    if (m.mode != bios::kModeText80x25 || length == 0) return;
    m.drawer.draw_started(m.clock.now());
    for (size_t i = 0; i < length; ++i) dos_console_put(m.vga, m.cursor, static_cast<uint8_t>(text[i]));
    m.poller.interrupt();
    m.pass_time(static_cast<Picoseconds>(length) * m.clock.instructions(bios::kTeletypeInstructions));
}

bool Machine::bios_key_waiting() {
    impl_->record_bios(bios::kKeyboardInterrupt, bios::kKeyWaiting, 0);
    impl_->access(impl_->clock.instructions(bios::kKeyCheckInstructions));
    return impl_->keyboard.any_waiting(impl_->clock.now());
}

uint16_t Machine::bios_read_key() {
    Impl& m = *impl_;
    m.record_bios(bios::kKeyboardInterrupt, bios::kReadKey, 0);
    m.access(m.clock.instructions(bios::kKeyReadInstructions));
    m.wait_for_key();
    return m.keyboard.take(m.clock.now());
}

void Machine::set_interrupts_enabled(bool enabled) { impl_->interrupts = enabled; }
bool Machine::interrupts_enabled() const { return impl_->interrupts; }

void Machine::pause(Picoseconds duration) {
    impl_->poller.interrupt();
    impl_->pass_time(duration);
}

const Profile& Machine::profile() const { return impl_->clock.profile(); }
void Machine::set_profile(const Profile& profile) { impl_->clock.set_profile(profile); }
void Machine::advance(Picoseconds duration) { pause(duration); }

void Machine::press_key(uint16_t scan_and_ascii) { impl_->keyboard.press_at(impl_->clock.now(), scan_and_ascii); }
void Machine::press_key_at(Picoseconds time, uint16_t scan_and_ascii) {
    impl_->keyboard.press_at(time, scan_and_ascii);
}
int Machine::keys_waiting() const { return impl_->keyboard.waiting(impl_->clock.now()); }
uint16_t Machine::read_key() { return impl_->keyboard.take(impl_->clock.now()); }
uint32_t Machine::bios_ticks() const { return bios_ticks_at(impl_->clock.now()); }

void Machine::stop_at(Picoseconds time) { impl_->clock.stop_at(time); }
void Machine::request_stop() { impl_->clock.request_stop(); }
bool Machine::stop_requested() const { return impl_->clock.stop_requested(); }

void Machine::set_frame_sink(FrameSink* sink) {
    if (sink == impl_->drawer.sink()) return;
    impl_->drawer.set_sink(sink);
    impl_->restart_frames();
}

void Machine::set_scanout_shortcuts(bool on) {
    impl_->drawer.set_shortcuts(on);
    impl_->restart_frames();
}

uint64_t Machine::frames_completed() const { return impl_->scheduler.frames(); }

void Machine::set_trace(bool enabled) { impl_->tracer.set_ports(enabled); }
const std::vector<PortWrite>& Machine::trace() const { return impl_->tracer.port_writes(); }
void Machine::set_vram_trace(bool enabled) { impl_->tracer.set_vram(enabled); }
const std::vector<VramWrite>& Machine::vram_trace() const { return impl_->tracer.vram_writes(); }
const std::vector<BiosCall>& Machine::bios_calls() const { return impl_->tracer.bios_calls(); }
void Machine::clear_trace() { impl_->tracer.clear(); }
void Machine::add_trace_sink(TraceSink* sink) { impl_->tracer.add_sink(sink); }
void Machine::remove_trace_sink(TraceSink* sink) { impl_->tracer.remove_sink(sink); }
void Machine::set_line_hook(LineHook* hook) { impl_->scheduler.set_line_hook(hook, impl_->clock.now()); }

uint8_t Machine::plane_byte(int plane, uint16_t offset) const { return impl_->vga.vram.plane_byte(plane, offset); }
void Machine::set_plane_byte(int plane, uint16_t offset, uint8_t value) {
    impl_->drawer.draw_started(impl_->clock.now());
    impl_->vga.vram.set_plane_byte(plane, offset, value);
}
uint8_t Machine::misc_output() const { return impl_->vga.misc.read(); }
uint8_t Machine::sequencer_reg(uint8_t index) const { return impl_->vga.seq.reg(index); }
uint8_t Machine::crtc_reg(uint8_t index) const { return impl_->vga.crtc.reg(index); }
uint8_t Machine::graphics_reg(uint8_t index) const { return impl_->vga.gc.reg(index); }
uint8_t Machine::attribute_reg(uint8_t index) const { return impl_->vga.ac.reg(index); }
uint8_t Machine::register_value(Unit unit, int index) const {
    const auto i = static_cast<uint8_t>(index);
    switch (unit) {
        case Unit::kSequencer: return sequencer_reg(i);
        case Unit::kCrtc: return crtc_reg(i);
        case Unit::kGraphics: return graphics_reg(i);
        case Unit::kAttribute: return attribute_reg(i);
        case Unit::kMisc: return misc_output();
        default: return 0;
    }
}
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
    return static_cast<int>(beam.position(impl_->clock.now()).line % beam.timing().total_lines);
}
bool Machine::in_vertical_retrace() const { return (input_status() & status::kVerticalRetrace) != 0; }
uint8_t Machine::input_status() const { return impl_->beam.status(impl_->clock.now()); }

BeamPlace Machine::beam_place(Picoseconds time) const {
    const Beam& beam = impl_->beam;
    const BeamPosition p = beam.position(time);
    const int64_t total = beam.timing().total_lines;
    return BeamPlace{impl_->scheduler.frames_begun() + static_cast<uint64_t>(p.line / total),
                     static_cast<int>(p.line % total), p.dot};
}

Raster Machine::raster() const {
    const Timing& t = impl_->beam.timing();
    return Raster{t.display_chars * t.char_dots, t.display_lines, t.line_dots(), t.total_lines};
}

PortSelection Machine::port_selection() const {
    const Vga& vga = impl_->vga;
    return PortSelection{vga.seq.read_index(), vga.crtc.read_index(), vga.gc.read_index(),
                         static_cast<uint8_t>(vga.ac.read_index() & ac::kIndexMask), vga.ac.expects_data(),
                         vga.dac.write_index(), vga.dac.write_component()};
}

}  // namespace emu
