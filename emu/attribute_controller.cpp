/*
 * Handles writes to port 3C0h, which alternate between index and data, and steps the version
 * before storing only when write_effect finds that the picture changes.
 */
#include "emu/attribute_controller.h"

namespace emu {

WriteEffect AttributeController::write_effect(uint8_t value) const {
    // Data for an index at or past kCount is dropped; an index byte counts only if its palette
    // address source bit differs.
    const bool changes = expect_data_ ? index_ < ac::kCount && regs_[index_] != value
                                      : (value & ac::kPaletteAddressSource) != pas_;
    return changes ? WriteEffect::kPicture : WriteEffect::kNone;
}

void AttributeController::write(uint8_t value) {
    if (write_effect(value) != WriteEffect::kNone) ++version_;
    if (!expect_data_) {
        index_ = value & ac::kIndexMask;
        pas_ = value & ac::kPaletteAddressSource;
    } else if (index_ < ac::kCount) {
        regs_[index_] = value;
    }
    expect_data_ = !expect_data_;
}

}  // namespace emu
