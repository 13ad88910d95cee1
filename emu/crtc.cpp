/*
 * Handles writes to the CRTC data port. data_write_effect classifies a write as no change, a
 * timing change or a picture change. write_data stores the value, and steps the version, only when
 * that answer is not none. Protection by 11h bit 7 applies to both through write_protected and
 * written_value.
 */
#include "emu/crtc.h"

namespace emu {

// These are the registers timing_from_registers reads: 00h-07h and 10h-12h.
bool Crtc::is_timing_register(uint8_t index) {
    return index <= crtc::kOverflow || index == crtc::kVerticalRetraceStart ||
           index == crtc::kVerticalRetraceEnd || index == crtc::kVerticalDisplayEnd;
}

bool Crtc::write_protected() const {
    // Registers 00h-07h while 11h bit 7 is set, but for the overflow
    // register's line compare bit 8.
    return (regs_[crtc::kVerticalRetraceEnd] & crtc::kProtect) != 0 && index_ < crtc::kOverflow;
}

uint8_t Crtc::written_value(uint8_t value) const {
    // While protected, a write to 07h keeps every bit except bit 4 from the old value: old 1Fh
    // with 00h written gives 0Fh.
    if ((regs_[crtc::kVerticalRetraceEnd] & crtc::kProtect) != 0 && index_ == crtc::kOverflow)
        return static_cast<uint8_t>((regs_[index_] & ~crtc::kOverflowLineCompare8) |
                                    (value & crtc::kOverflowLineCompare8));
    return value;
}

WriteEffect Crtc::data_write_effect(uint8_t value) const {
    // Because the comparison uses written_value, a protected 07h write that leaves bit 4 as it was
    // counts as no change.
    if (index_ >= crtc::kCount || write_protected() || regs_[index_] == written_value(value)) return WriteEffect::kNone;
    return is_timing_register(index_) ? WriteEffect::kTiming : WriteEffect::kPicture;
}

void Crtc::write_data(uint8_t value) {
    if (data_write_effect(value) == WriteEffect::kNone) return;
    regs_[index_] = written_value(value);
    ++version_;
}

}  // namespace emu
