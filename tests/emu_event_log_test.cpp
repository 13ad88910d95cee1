// The event log (each write placed on the whole raster, the last refresh and
// the one under way) and the line hook (a call as the beam finishes each line).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "emu/event_log.h"
#include "emu/machine.h"
#include "platform/emu/runtime.h"
#include "platform/platform.h"
#include "support/text_mode_beam.h"

namespace {

using namespace text_mode_beam;

enum class Kind { kOut8, kOut16, kVram8, kFill };

struct Write {
    int frame, line, dot;
    Kind kind;
    uint16_t where;  // port or offset
    uint16_t value;  // value, or words filled
    emu::Unit unit;
    const char* label;
    const char* details;
};

// Makes `w` at its place: a port write takes effect when its bus cycle ends.
void make(emu::Machine& machine, const Write& w) {
    const emu::Picoseconds at = time_at(w.frame, w.line, w.dot);
    const emu::Picoseconds cost = w.kind == Kind::kOut8 || w.kind == Kind::kOut16 ? emu::kOutDelay : 0;
    ASSERT_GE(at - cost, machine.now()) << w.label;
    machine.advance(at - cost - machine.now());
    switch (w.kind) {
        case Kind::kOut8: machine.out8(w.where, static_cast<uint8_t>(w.value)); break;
        case Kind::kOut16: machine.out16(w.where, w.value); break;
        case Kind::kVram8: machine.vram_write8(w.where, static_cast<uint8_t>(w.value)); break;
        case Kind::kFill: machine.vram_fill16(w.where, 0, w.value); break;
    }
}

void expect_event(const emu::Event& e, const Write& w) {
    SCOPED_TRACE(w.label);
    EXPECT_EQ(e.line, w.line);
    EXPECT_EQ(e.dot, w.dot);
    EXPECT_EQ(e.time, time_at(w.frame, w.line, w.dot));
    EXPECT_EQ(e.unit(), w.unit);
    EXPECT_EQ(emu::event_label(e), w.label);
    EXPECT_EQ(emu::event_details(e), w.details);
}

// Frame 0's writes: the displayed area's first and last dots, the horizontal
// blanking, the vertical blanking and retrace, the frame's last dot; then
// frame 1's first dot.
const Write kFrame0[] = {
    // A write of memory costs no bus cycle: it can be the frame's very first dot.
    {0, 0, 0, Kind::kVram8, 0x0000, 0x41, emu::Unit::kNone, "video memory", "offset 0000h, 1 bytes, map mask 0011b"},
    {0, 0, 100, Kind::kOut8, 0x3D4, 0x0C, emu::Unit::kCrtc, "CRTC index -> 0Ch start address high",
     "out 3D4h, 0Ch"},
    {0, 0, 719, Kind::kOut8, 0x3D5, 0x12, emu::Unit::kCrtc, "CRTC 0Ch start address high", "out 3D5h, 12h"},
    {0, 1, 720, Kind::kOut16, 0x3D4, 0x4109, emu::Unit::kCrtc, "CRTC 09h maximum scan line",
     "out 3D4h, 4109h: maximum scan line 1, vertical blank start bit 9 0, line compare bit 9 1, double scan 0"},
    {0, 399, 719, Kind::kOut16, 0x3C4, 0x0502, emu::Unit::kSequencer, "SEQ 02h map mask",
     "out 3C4h, 0502h: map mask 0101b"},
    {0, 399, 899, Kind::kVram8, 0x0010, 0x41, emu::Unit::kNone, "video memory",
     "offset 0010h, 1 bytes, map mask 0101b"},
    {0, 400, 100, Kind::kOut8, 0x3C8, 0x2A, emu::Unit::kDac, "DAC write index", "out 3C8h, 2Ah"},
    {0, 412, 10, Kind::kOut8, 0x3C9, 0x3F, emu::Unit::kDac, "DAC 2Ah red", "out 3C9h, 3Fh"},
    {0, 420, 5, Kind::kFill, 0x8000, 0x100, emu::Unit::kNone, "video memory",
     "offset 8000h, 512 bytes, map mask 0101b"},
    {0, 440, 0, Kind::kOut8, 0x3DB, 0x01, emu::Unit::kNone, "port 3DBh", "out 3DBh, 01h"},
    {0, 448, 899, Kind::kVram8, 0xFFFF, 0x41, emu::Unit::kNone, "video memory",
     "offset FFFFh, 1 bytes, map mask 0101b"},
};
const Write kFrame1First{1, 0, 0, Kind::kVram8, 0x0001, 0x33, emu::Unit::kNone, "video memory",
                         "offset 0001h, 1 bytes, map mask 0101b"};

TEST(EmuEventLog, WritesArePlacedOnTheWholeRaster) {
    emu::Machine machine;
    emu::EventLog log(machine);
    machine.add_trace_sink(&log);
    for (const Write& w : kFrame0) make(machine, w);
    const emu::RefreshEvents& current = log.current();
    EXPECT_EQ(current.frame, 0u);
    EXPECT_EQ(current.raster.display_dots, kDisplayDots);
    EXPECT_EQ(current.raster.display_lines, kDisplayLines);
    EXPECT_EQ(current.raster.line_dots, kLineDots);
    EXPECT_EQ(current.raster.total_lines, kFrameLines);
    ASSERT_EQ(current.events.size(), std::size(kFrame0));
    for (size_t i = 0; i < std::size(kFrame0); ++i) expect_event(current.events[i], kFrame0[i]);
    EXPECT_TRUE(log.last().events.empty());
    machine.remove_trace_sink(&log);
}

TEST(EmuEventLog, TheLogSwitchesAtTheRefreshBoundary) {
    emu::Machine machine;
    emu::EventLog log(machine);
    machine.add_trace_sink(&log);
    for (const Write& w : kFrame0) make(machine, w);
    make(machine, kFrame1First);
    EXPECT_EQ(log.last().frame, 0u);
    ASSERT_EQ(log.last().events.size(), std::size(kFrame0));
    expect_event(log.last().events.back(), kFrame0[std::size(kFrame0) - 1]);
    EXPECT_EQ(log.current().frame, 1u);
    ASSERT_EQ(log.current().events.size(), 1u);
    expect_event(log.current().events[0], kFrame1First);

    // Frame 2 makes no write: at frame 3 the last refresh is empty.
    log.roll_to(2);
    EXPECT_EQ(log.last().frame, 1u);
    EXPECT_EQ(log.last().events.size(), 1u);
    log.roll_to(2);  // the same refresh again changes nothing
    EXPECT_EQ(log.last().frame, 1u);
    make(machine, Write{3, 10, 0, Kind::kVram8, 0x20, 0x41, emu::Unit::kNone, "video memory",
                        "offset 0020h, 1 bytes, map mask 0101b"});
    EXPECT_EQ(log.last().frame, 2u);
    EXPECT_TRUE(log.last().events.empty());
    EXPECT_EQ(log.current().frame, 3u);
    EXPECT_EQ(log.current().events.size(), 1u);
    machine.remove_trace_sink(&log);
}

// Two sinks at once (the trace file and the inspector): both get every write,
// and one removed leaves the other receiving.
TEST(EmuEventLog, SinksWorkSideBySide) {
    emu::Machine machine;
    emu::EventLog first(machine), second(machine);
    machine.add_trace_sink(&first);
    machine.add_trace_sink(&second);
    machine.add_trace_sink(&second);  // once only
    machine.out8(0x3C4, 0x02);
    machine.vram_write8(0, 1);
    machine.remove_trace_sink(&first);
    machine.out8(0x3C5, 0x0F);
    EXPECT_EQ(first.current().events.size(), 2u);
    EXPECT_EQ(second.current().events.size(), 3u);
    machine.remove_trace_sink(&second);
}

// Each line's end as the hook heard it, and what the machine showed then.
struct LineRecorder : emu::LineHook {
    explicit LineRecorder(const emu::Machine& m) : machine(m) {}
    void on_line_end(const emu::LineEnd& end) override {
        ends.push_back(end);
        start_high.push_back(machine.crtc_reg(0x0C));
    }
    const emu::Machine& machine;
    std::vector<emu::LineEnd> ends;
    std::vector<uint8_t> start_high;
};

// Every line's end, in order, at its time, across the frame's end; a write
// made after a pause over several lines shows only from the line after it.
TEST(EmuLineHook, HearsEveryLineEndInOrder) {
    emu::Machine machine;
    LineRecorder hook(machine);
    machine.set_line_hook(&hook);
    machine.out16(0x3D4, 0x000C);
    const emu::Picoseconds write_at = time_at(0, 10, 500);
    machine.advance(write_at - emu::kOutDelay - machine.now());
    machine.out16(0x3D4, 0x120C);
    machine.advance(time_at(1, 2, 0) - machine.now());
    // Lines 0-448 of frame 0, then lines 0 and 1 of frame 1.
    ASSERT_EQ(hook.ends.size(), static_cast<size_t>(kFrameLines + 2));
    for (size_t i = 0; i < hook.ends.size(); ++i) {
        const int frame = i < kFrameLines ? 0 : 1;
        const int line = static_cast<int>(i) - frame * kFrameLines;
        SCOPED_TRACE(i);
        EXPECT_EQ(hook.ends[i].frame, static_cast<uint64_t>(frame));
        EXPECT_EQ(hook.ends[i].line, line);
        EXPECT_EQ(hook.ends[i].time, time_at(frame, line + 1, 0));
        EXPECT_EQ(hook.start_high[i], frame == 0 && line < 10 ? 0x00 : 0x12);
    }
    // Removed: no more calls.
    machine.set_line_hook(nullptr);
    machine.advance(time_at(2, 0, 0) - machine.now());
    EXPECT_EQ(hook.ends.size(), static_cast<size_t>(kFrameLines + 2));
}

// A runner may start listening for line ends from inside its frame sink, at
// the vertical retrace: the first end it hears (the line before the retrace)
// carries that line's own end, not a time after the rescheduling.
TEST(EmuLineHook, SetFromTheFrameSinkHearsTheRetraceLineAtItsTime) {
    emu::Machine machine;
    LineRecorder hook(machine);
    struct StartsListening : emu::FrameSink {
        emu::Machine* machine = nullptr;
        emu::LineHook* hook = nullptr;
        void on_frame(const emu::Frame&) override {
            if (hook) machine->set_line_hook(hook);
            hook = nullptr;
        }
    } sink;
    sink.machine = &machine;
    sink.hook = &hook;
    machine.set_frame_sink(&sink);
    // Frame 0 began before the sink was there; frame 1 is the first handed over.
    machine.advance(time_at(2, 0, 0) - machine.now());
    ASSERT_FALSE(hook.ends.empty());
    for (const emu::LineEnd& end : hook.ends) {
        SCOPED_TRACE(end.line);
        EXPECT_EQ(end.frame, 1u);
        EXPECT_EQ(end.time, time_at(1, end.line + 1, 0));
    }
    EXPECT_EQ(hook.ends.back().line, kFrameLines - 1);
    machine.set_line_hook(nullptr);
    machine.set_frame_sink(nullptr);
}

// Refreshes as a sink gets them: number, time and pixels.
struct Pictures : emu::FrameSink {
    void on_frame(const emu::Frame& frame) override { frames.push_back(frame); }
    std::vector<emu::Frame> frames;
};

// Runs the show to `seconds` with `hook` (may be null) and `log` (may be null).
Pictures play_show(double seconds, emu::LineHook* hook, emu::EventLog* log, emu::Machine& machine) {
    EmuRuntime runtime;
    runtime.capture_output(true);
    Pictures pictures;
    machine.set_frame_sink(&pictures);
    machine.set_line_hook(hook);
    if (log) machine.add_trace_sink(log);
    machine.stop_at(static_cast<emu::Picoseconds>(seconds * emu::kPicosecondsPerSecond));
    run_program(machine, runtime, program_main);
    pc_bind(nullptr, nullptr);
    machine.set_frame_sink(nullptr);
    machine.set_line_hook(nullptr);
    if (log) machine.remove_trace_sink(log);
    return pictures;
}

// The show's palette writes (fades, colour cycles) all land in the vertical
// blanking, below the displayed lines, each refresh's as the beam leaves it;
// and the hook does not change what the show does.
TEST(EmuEventLog, ShowPaletteWritesLandInVerticalBlanking) {
    constexpr double kSeconds = 3.0;
    constexpr uint16_t kDacData = 0x3C9;
    struct Checker : emu::LineHook {
        explicit Checker(const emu::EventLog& l) : log(l) {}
        void on_line_end(const emu::LineEnd& end) override {
            const emu::RefreshEvents& refresh = log.current();
            if (end.line != refresh.raster.total_lines - 1 || refresh.frame != end.frame) return;
            for (const emu::Event& e : refresh.events) {
                if (e.kind != emu::EventKind::kPort || e.port != kDacData) continue;
                ++palette_writes;
                if (e.line < refresh.raster.display_lines || e.line >= refresh.raster.total_lines) ++outside;
            }
        }
        const emu::EventLog& log;
        size_t palette_writes = 0;
        size_t outside = 0;
    };
    emu::Machine machine;
    emu::EventLog log(machine);
    Checker checker(log);
    const Pictures hooked = play_show(kSeconds, &checker, &log, machine);
    EXPECT_GT(checker.palette_writes, 1000u);
    EXPECT_EQ(checker.outside, 0u);
    EXPECT_GT(hooked.frames.size(), 200u);  // 70 refreshes a second

    emu::Machine plain_machine;
    const Pictures plain = play_show(kSeconds, nullptr, nullptr, plain_machine);
    ASSERT_EQ(hooked.frames.size(), plain.frames.size());
    for (size_t i = 0; i < plain.frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hooked.frames[i].time, plain.frames[i].time);
        EXPECT_EQ(hooked.frames[i].pixels, plain.frames[i].pixels);
        EXPECT_EQ(hooked.frames[i].palettes, plain.frames[i].palettes);
    }
}

}  // namespace
