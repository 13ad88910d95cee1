#include "emu/attribute_controller.h"

namespace emu {

void AttributeController::write(uint8_t value) {
    if (!expect_data_) {
        index_ = value & ac::kIndexMask;
        pas_ = value & ac::kPaletteAddressSource;
    } else if (index_ < ac::kCount) {
        regs_[index_] = value;
    }
    expect_data_ = !expect_data_;
}

}  // namespace emu
