// The palettes a program wrote to the DAC, read back from a port-write trace,
// for tests of the show's fades and start-up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "emu/machine.h"

namespace show_test {

using Colours = std::vector<std::array<uint8_t, 3>>;

// One palette as written to the DAC: its first index, its colours, and the
// place in the trace of its first write.
struct DacWrite {
    int first;
    Colours colours;
    size_t at;
};

// Splits the DAC writes of a port trace into the palettes written: each one
// begins with a write to the DAC write index that does not continue the last
// palette, or follows a palette of all 256 colours.
std::vector<DacWrite> dac_writes(const std::vector<emu::PortWrite>& trace);

// Colours 0..count-1 of `source` with `amount` off every component, floored at 0.
Colours darkened(const uint8_t* source, int count, int amount);

bool all_black(const Colours& colours);

}  // namespace show_test
