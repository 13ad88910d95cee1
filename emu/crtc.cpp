#include "emu/crtc.h"

namespace emu {

bool Crtc::is_timing_register(uint8_t index) {
    return index <= crtc::kOverflow || index == crtc::kVerticalRetraceStart ||
           index == crtc::kVerticalRetraceEnd || index == crtc::kVerticalDisplayEnd;
}

bool Crtc::write_data(uint8_t value) {
    if (index_ >= crtc::kCount) return false;
    bool protect = (regs_[crtc::kVerticalRetraceEnd] & crtc::kProtect) != 0;
    if (protect && index_ <= crtc::kOverflow) {
        // Protected: only the line compare bit 8 of the overflow register
        // still takes the written value.
        if (index_ != crtc::kOverflow) return false;
        value = static_cast<uint8_t>((regs_[index_] & ~crtc::kOverflowLineCompare8) |
                                     (value & crtc::kOverflowLineCompare8));
    }
    uint8_t before = regs_[index_];
    regs_[index_] = value;
    return before != value && is_timing_register(index_);
}

}  // namespace emu
