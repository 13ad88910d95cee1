// The inspector's run control driven without a window: where it pauses, how
// it steps, and that a stop request ends a pause.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "emu/event_log.h"
#include "emu/machine.h"
#include "host/inspector_control.h"

namespace {

using Mode = host::InspectorControl::Mode;

// The machine's text mode: 449 lines a refresh, about 14.3 ms.
constexpr int kLines = 449;
constexpr emu::Picoseconds kRefresh = emu::kPicosecondsPerSecond / 70;

// A waiter that plays a script: at each pause it notes the line and does the
// next step (resume, step a line or a refresh, or stop the machine).
struct Script {
    emu::Machine machine;
    emu::EventLog log{machine};
    std::vector<std::function<void(host::InspectorControl&)>> steps;
    std::vector<emu::LineEnd> pauses;
    host::InspectorControl control{machine, log, [this](const emu::LineEnd& end) { wait(end); }};

    void wait(const emu::LineEnd& end) {
        pauses.push_back(end);
        if (pauses.size() > steps.size()) {
            ADD_FAILURE() << "paused more often than scripted";
            control.resume();
            return;
        }
        steps[pauses.size() - 1](control);
    }
};

struct Place {
    uint64_t frame;
    int line;
};

std::vector<Place> places(const std::vector<emu::LineEnd>& ends) {
    std::vector<Place> out;
    for (const emu::LineEnd& e : ends) out.push_back({e.frame, e.line});
    return out;
}

bool operator==(const Place& a, const Place& b) { return a.frame == b.frame && a.line == b.line; }
void PrintTo(const Place& p, std::ostream* out) { *out << "refresh " << p.frame << " line " << p.line; }

TEST(HostInspectorControl, PausesAtTheRefreshEndAndSteps) {
    Script s;
    s.steps = {
        [](host::InspectorControl& c) { c.step_line(); },     // paused at the end of refresh 0
        [](host::InspectorControl& c) { c.step_line(); },     // refresh 1's first line
        [](host::InspectorControl& c) { c.step_refresh(); },  // its second
        [](host::InspectorControl& c) { c.step_refresh(); },  // refresh 1's end
        [](host::InspectorControl& c) { c.toggle_pause(); },  // refresh 2's end: resumes
    };
    s.machine.set_line_hook(&s.control);
    s.machine.advance(kRefresh / 3);  // into refresh 0
    EXPECT_EQ(s.control.mode(), Mode::kRunning);
    s.control.toggle_pause();
    EXPECT_EQ(s.control.mode(), Mode::kPausing);
    s.machine.advance(5 * kRefresh);
    const std::vector<Place> expected = {{0, kLines - 1}, {1, 0}, {1, 1}, {1, kLines - 1}, {2, kLines - 1}};
    EXPECT_EQ(places(s.pauses), expected);
    EXPECT_EQ(s.control.mode(), Mode::kRunning);
    // The beam as the hook heard it last, at the last dot of its line; the
    // log follows it although no refresh made a write.
    const emu::BeamPlace beam = s.control.beam_place();
    EXPECT_EQ(beam.frame, s.control.beam().frame);
    EXPECT_EQ(beam.line, s.control.beam().line);
    EXPECT_EQ(beam.dot, s.machine.raster().line_dots - 1);
    EXPECT_EQ(s.log.current().frame, s.control.beam().frame);
    s.machine.set_line_hook(nullptr);
}

// A pause asked while paused stays a pause; a stop request (the window
// closed) ends it, and the program's next access stops the machine.
TEST(HostInspectorControl, AStopRequestEndsThePause) {
    Script s;
    s.steps = {
        [](host::InspectorControl& c) { c.pause(); },
        [&s](host::InspectorControl&) { s.machine.request_stop(); },
    };
    s.machine.set_line_hook(&s.control);
    s.control.pause();
    s.machine.advance(2 * kRefresh);
    EXPECT_EQ(places(s.pauses), (std::vector<Place>{{0, kLines - 1}, {0, kLines - 1}}));
    EXPECT_THROW(s.machine.out8(0x3C8, 0), emu::MachineStopped);
    s.machine.set_line_hook(nullptr);
}

// While paused the writes made so far are in the log's refresh under way,
// each at its place; stepping a line shows the next one's.
TEST(HostInspectorControl, WritesShowAsTheLinesAreStepped) {
    Script s;
    std::vector<size_t> logged;
    const auto note_and_step = [&](host::InspectorControl& c) {
        logged.push_back(s.log.current().events.size());
        c.step_line();
    };
    s.steps = {note_and_step, note_and_step, [&](host::InspectorControl& c) {
                   logged.push_back(s.log.current().events.size());
                   c.resume();
               }};
    s.machine.add_trace_sink(&s.log);
    s.machine.set_line_hook(&s.control);
    s.control.step_line();
    constexpr emu::Picoseconds kLine = kRefresh / kLines;
    s.machine.advance(kLine / 2);  // half of line 0
    s.machine.out8(0x3C8, 1);
    s.machine.advance(kLine);      // paused at line 0's end, on to half of line 1
    s.machine.out8(0x3C8, 2);
    s.machine.advance(2 * kLine);  // paused at line 1's end, then line 2's
    EXPECT_EQ(places(s.pauses), (std::vector<Place>{{0, 0}, {0, 1}, {0, 2}}));
    EXPECT_EQ(logged, (std::vector<size_t>{1, 2, 2}));
    ASSERT_EQ(s.log.current().events.size(), 2u);
    EXPECT_EQ(s.log.current().events[1].line, 1);
    s.machine.set_line_hook(nullptr);
    s.machine.remove_trace_sink(&s.log);
}

}  // namespace
