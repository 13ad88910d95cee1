#include "emu/sequencer.h"

namespace emu {

bool Sequencer::write_data(uint8_t value) {
    if (index_ >= seq::kCount) return false;  // no register there: the write is lost
    bool timing = index_ == seq::kClockingMode &&
                  ((regs_[index_] ^ value) & (seq::kEightDotChars | seq::kDotClockHalf)) != 0;
    regs_[index_] = value;
    return timing;
}

}  // namespace emu
