// A fresh emulated PC bound to platform.h for each display-layer test, with the
// layer's globals reset, and helpers to read the port-write trace and compare
// DisplayState field by field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/mx.h"
#include "emu/machine.h"
#include "platform/emu/runtime.h"

namespace display_test {

// One OUT as the tests compare it: port, value and width, without the time.
struct Out {
    uint16_t port;
    uint16_t value;
    int bits;
    bool operator==(const Out&) const = default;
};

inline Out out8(uint16_t port, uint16_t value) { return {port, value, 8}; }
inline Out out16(uint16_t port, uint16_t value) { return {port, value, 16}; }

std::ostream& operator<<(std::ostream& os, const Out& out);

// Every field of DisplayState by name, for tables and for "changed nothing".
struct StateField {
    const char* name;
    long (*get)(const DisplayState&);
};
const std::vector<StateField>& state_fields();
long field_value(const DisplayState& state, const std::string& name);
// Names and values of the fields that differ, empty when none does.
std::string state_differences(const DisplayState& before, const DisplayState& after);

// Vertical retraces as the test itself finds them, polling port 3DAh as a
// program does: when one began and the time from one to the next, so that a
// test can tell which retrace a moment falls in and how far into it.
// The poll that sees a retrace begin comes up to one port access after it, so
// moments up to half a scan line before a measured start count as its start.
struct RetraceClock {
    emu::Picoseconds start;      // a retrace began here (retrace number 0), as polled
    emu::Picoseconds period;     // one frame
    emu::Picoseconds scan_line;  // one line of the frame

    // The last retrace begun at or before t (t not before `start`).
    int64_t retrace_number(emu::Picoseconds t) const { return (t - start + scan_line / 2) / period; }
    emu::Picoseconds since_retrace(emu::Picoseconds t) const {
        return t - start - retrace_number(t) * period;
    }
    // t lies within the first scan line of the first retrace that begins after `from`.
    ::testing::AssertionResult at_next_retrace_start(emu::Picoseconds from, emu::Picoseconds t) const;
};

// Waits for two retrace starts on `machine`, which shows a mode of
// `lines_per_frame` lines (449 in the 400-line modes and BIOS mode 13h).
RetraceClock measure_retraces(emu::Machine& machine, int lines_per_frame = 449);

// Moments to call an operation at, in scan lines after a vertical retrace
// began: at its start, within it, in the blanking after it, and among the
// displayed lines half a frame later.
struct Moment {
    const char* name;
    double lines;
};
extern const std::vector<Moment> call_moments;

// Puts the beam of `machine` at `moment` and returns the retraces as measured.
RetraceClock beam_to(emu::Machine& machine, const Moment& moment);

class DisplayTest : public ::testing::Test {
protected:
    DisplayTest();

    // The port writes since the last clear, without times.
    std::vector<Out> outs() const;
    std::vector<Out> outs_to(uint16_t port) const;
    void start_trace();

    // Fills `bytes` bytes of every plane from `offset` with a pattern that
    // differs by plane and offset.
    void fill_pattern(uint16_t offset, uint32_t bytes, uint8_t seed);

    emu::Machine machine;
    EmuRuntime runtime;
};

}  // namespace display_test
