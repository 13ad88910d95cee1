/*
 * Keeps the DAC's two stepping positions. Each index port sets its position to component 0, and
 * each data access moves red, green, blue, then on to the next entry. The version steps only when
 * a data write really changes a component, but on every set_color call.
 */
#include "emu/dac.h"

namespace emu {

void Dac::set_write_index(uint8_t index) {
    write_index_ = index;
    write_component_ = 0;
    // Common cards share one address counter: reading after a write index
    // starts one entry below it.
    read_index_ = static_cast<uint8_t>(index - 1);
    // A write index of 0 therefore leaves reads starting at entry 255.
    read_component_ = 0;
    state_ = kStateWrite;
}

void Dac::set_read_index(uint8_t index) {
    read_index_ = index;
    read_component_ = 0;
    state_ = kStateRead;
}

void Dac::write_data(uint8_t value) {
    // Entry N occupies bytes 3N to 3N+2. Since the index is a uint8_t, the slot always lies inside
    // the 768 bytes.
    uint8_t& slot = colors_[write_index_ * 3 + write_component_];
    uint8_t masked = value & kComponentMask;
    if (slot != masked) {
        slot = masked;
        ++version_;
    }
    if (++write_component_ == 3) {
        write_component_ = 0;
        ++write_index_;  // wraps from 255 to 0
    }
}

uint8_t Dac::read_data() {
    uint8_t value = colors_[read_index_ * 3 + read_component_];
    if (++read_component_ == 3) {
        read_component_ = 0;
        // As a uint8_t this also wraps, so reading past entry 255 continues at entry 0.
        ++read_index_;
    }
    return value;
}

void Dac::set_color(uint8_t entry, uint8_t r, uint8_t g, uint8_t b) {
    colors_[entry * 3 + 0] = r & kComponentMask;
    colors_[entry * 3 + 1] = g & kComponentMask;
    colors_[entry * 3 + 2] = b & kComponentMask;
    ++version_;
}

}  // namespace emu
