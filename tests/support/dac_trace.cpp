/*
 * Rebuilds DAC palette uploads from a port trace. An index write to 3C8h either starts a new
 * DacWrite or continues the last one. Each group of three 3C9h writes then makes one colour, and
 * index follows the DAC's auto-increment.
 */
#include "tests/support/dac_trace.h"

#include <algorithm>

namespace show_test {

std::vector<DacWrite> dac_writes(const std::vector<emu::PortWrite>& trace) {
    std::vector<DacWrite> writes;
    int index = 0, component = 0;
    std::array<uint8_t, 3> colour{};
    // On the third component, appends the colour and steps index, wrapping 255 to 0 as the DAC
    // does.
    auto data = [&](uint8_t value) {
        colour[component++] = value;
        if (component == 3) {
            writes.back().colours.push_back(colour);
            component = 0;
            index = (index + 1) & 0xFF;
        }
    };
    for (size_t i = 0; i < trace.size(); ++i) {
        const emu::PortWrite& w = trace[i];
        if (w.port == 0x3C8) {
            const int written = w.value & 0xFF;
            // A palette written at 0 with 16 colours leaves index at 16, so a later write of 16 to
            // 3C8h extends that palette instead of starting a new one.
            if (writes.empty() || written != index || writes.back().colours.size() == 256) writes.push_back({written, {}, i});
            index = written;
            component = 0;
            // A 16-bit OUT to 3C8h also puts its high byte on 3C9h as the first component.
            if (w.bits == 16) data(static_cast<uint8_t>(w.value >> 8));
        } else if (w.port == 0x3C9 && !writes.empty()) {
            data(static_cast<uint8_t>(w.value));
        }
    }
    return writes;
}

Colours darkened(const uint8_t* source, int count, int amount) {
    Colours out(count);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) out[i][c] = static_cast<uint8_t>(std::max(0, source[3 * i + c] - amount));
    return out;
}

bool all_black(const Colours& colours) {
    return std::all_of(colours.begin(), colours.end(), [](const auto& c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; });
}

}  // namespace show_test
