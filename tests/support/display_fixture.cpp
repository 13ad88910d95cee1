/*
 * Support for display-layer tests. Out values are printed for gtest messages. A table of
 * DisplayState fields, one getter each, lets tests read fields by name and list the fields that
 * changed. Retrace timing is found by polling 3DAh, and DisplayTest binds a fresh machine and
 * resets the layer's globals.
 */
#include "tests/support/display_fixture.h"

#include <cstdio>
#include <ostream>

#include "display/check.h"

namespace display_test {

std::ostream& operator<<(std::ostream& os, const Out& out) {
    char text[48];
    // For example, out8(0x3C4, 2) prints "out8(3C4h, 02h)"; 16-bit values get four hex digits.
    std::snprintf(text, sizeof text, "out%d(%03Xh, %0*Xh)", out.bits, out.port,
                  out.bits == 8 ? 2 : 4, out.value);
    return os << text;
}

#define DISPLAY_FIELD(f) \
    StateField { #f, [](const DisplayState& s) { return static_cast<long>(s.f); } }

const std::vector<StateField>& state_fields() {
    // Built once, on first use.
    static const std::vector<StateField> fields = {
        DISPLAY_FIELD(mode),
        DISPLAY_FIELD(mode_set),
        DISPLAY_FIELD(screen_bytes),
        DISPLAY_FIELD(screen_width),
        DISPLAY_FIELD(screen_height),
        DISPLAY_FIELD(error_flag),
        DISPLAY_FIELD(split_active),
        DISPLAY_FIELD(double_buffer_active),
        DISPLAY_FIELD(split_line),
        DISPLAY_FIELD(split_height),
        DISPLAY_FIELD(split_page_offset),
        DISPLAY_FIELD(main_page_offset),
        DISPLAY_FIELD(second_page_offset),
        DISPLAY_FIELD(free_offset),
        DISPLAY_FIELD(line_bytes),
        DISPLAY_FIELD(logical_width),
        DISPLAY_FIELD(logical_height),
        DISPLAY_FIELD(max_start_x),
        DISPLAY_FIELD(max_start_y),
        DISPLAY_FIELD(visible_page),
        DISPLAY_FIELD(visible_page_offset),
        DISPLAY_FIELD(hidden_page_offset),
        DISPLAY_FIELD(clip_top),
        DISPLAY_FIELD(clip_bottom),
        DISPLAY_FIELD(clip_left),
        DISPLAY_FIELD(clip_right),
        DISPLAY_FIELD(start_x_byte),
        DISPLAY_FIELD(flip_x),
        DISPLAY_FIELD(flip_y),
    };
    return fields;
}

#undef DISPLAY_FIELD

long field_value(const DisplayState& state, const std::string& name) {
    for (const StateField& field : state_fields()) {
        if (name == field.name) {
            return field.get(state);
        }
    }
    // A non-fatal failure: the test goes on with 0.
    ADD_FAILURE() << "no DisplayState field " << name;
    return 0;
}

std::string state_differences(const DisplayState& before, const DisplayState& after) {
    std::string differences;
    for (const StateField& field : state_fields()) {
        if (field.get(before) != field.get(after)) {
            // One line per differing field, such as "split_line: 0 -> 136".
            differences += std::string(field.name) + ": " + std::to_string(field.get(before)) +
                           " -> " + std::to_string(field.get(after)) + "\n";
        }
    }
    return differences;
}

::testing::AssertionResult RetraceClock::at_next_retrace_start(emu::Picoseconds from,
                                                               emu::Picoseconds t) const {
    const int64_t expected = retrace_number(from) + 1;
    // retrace_number rounds in half a scan line, so since_retrace can be slightly negative for a
    // time just before the polled start, and it still passes the < scan_line test.
    if (retrace_number(t) == expected && since_retrace(t) < scan_line) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "at " << since_retrace(t) / 1'000'000 << " us into retrace " << retrace_number(t)
           << ", not within the first scan line of retrace " << expected;
}

namespace {

emu::Picoseconds next_retrace_start(emu::Machine& machine) {
    constexpr uint16_t input_status = 0x3DA;
    constexpr uint8_t vertical_retrace = 0x08;
    // First waits out a retrace that is already in progress, so the next loop sees a rising edge,
    // not the middle of a retrace.
    while (machine.in8(input_status) & vertical_retrace) {
    }
    while (!(machine.in8(input_status) & vertical_retrace)) {
    }
    return machine.now();
}

}  // namespace

RetraceClock measure_retraces(emu::Machine& machine, int lines_per_frame) {
    const emu::Picoseconds first = next_retrace_start(machine);
    // start is the second edge, so times before it can give negative retrace numbers. scan_line is
    // period / lines, truncated; with lines_per_frame 449, moment 224.5 lies about halfway into
    // the frame.
    const emu::Picoseconds second = next_retrace_start(machine);
    const emu::Picoseconds period = second - first;
    return {second, period, period / lines_per_frame};
}

const std::vector<Moment> call_moments = {
    {"at retrace start", 0}, {"in retrace", 1.5}, {"after retrace", 10}, {"mid-frame", 224.5}};

RetraceClock beam_to(emu::Machine& machine, const Moment& moment) {
    const RetraceClock clock = measure_retraces(machine);
    // Advances from just after the polled start, by the moment's lines times the measured scan
    // line; for example, 1.5 lines is one and a half scan_line.
    machine.advance(static_cast<emu::Picoseconds>(moment.lines * static_cast<double>(clock.scan_line)));
    return clock;
}

DisplayTest::DisplayTest() {
    // Points the platform calls at this fixture's machine and runtime. The layer's globals are
    // reset because they would otherwise carry one test's state into the next.
    pc_bind(&machine, &runtime);
    mx_state = DisplayState{};
    scan_shift = 0;
    mx_allow_wrapping = 0;
    forget_mode_notes();
}

std::vector<Out> DisplayTest::outs() const {
    std::vector<Out> result;
    for (const emu::PortWrite& write : machine.trace()) {
        result.push_back({write.port, write.value, write.bits});
    }
    return result;
}

std::vector<Out> DisplayTest::outs_to(uint16_t port) const {
    std::vector<Out> result;
    for (const Out& out : outs()) {
        if (out.port == port) {
            result.push_back(out);
        }
    }
    return result;
}

void DisplayTest::start_trace() {
    // Clearing after enabling drops any writes from before this point.
    machine.set_trace(true);
    machine.clear_trace();
}

void DisplayTest::fill_pattern(uint16_t offset, uint32_t bytes, uint8_t seed) {
    for (uint32_t i = 0; i < bytes; ++i) {
        // The cast makes offsets past FFFFh wrap to 0.
        const uint16_t at = static_cast<uint16_t>(offset + i);
        for (int plane = 0; plane < 4; ++plane) {
            // The i >> 8 term is needed because 11 * 256 is 0 mod 256, so without it byte i and
            // byte i+256 would match. For example, seed 0, plane 1, i 2 gives 37 + 22 = 59.
            machine.set_plane_byte(plane, at, static_cast<uint8_t>(seed + 37 * plane + 11 * i + (i >> 8)));
        }
    }
}

}  // namespace display_test
