#include "emu/sequencer.h"

namespace emu {

bool Sequencer::write_data(uint8_t value) {
    if (index_ >= seq::kCount) return false;  // no register there: the write is lost
    bool timing = index_ == seq::kClockingMode &&
                  ((regs_[index_] ^ value) & (seq::kEightDotChars | seq::kDotClockHalf)) != 0;
    regs_[index_] = value;
    update_single_plane();
    return timing;
}

void Sequencer::update_single_plane() {
    static constexpr int kPlaneOfMask[16] = {-1, 0, 1, -1, 2, -1, -1, -1, 3, -1, -1, -1, -1, -1, -1, -1};
    single_plane_ = chain4() ? -1 : kPlaneOfMask[map_mask()];
}

}  // namespace emu
