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
