/*
 * Recomputes which single plane, if any, CPU writes reach, from map mask and chain-4.
 */
#include "emu/sequencer.h"

namespace emu {

void Sequencer::update_single_plane() {
    // Only one-bit masks name a plane, e.g. mask 4 gives plane 2; others give -1.
    static constexpr int kPlaneOfMask[16] = {-1, 0, 1, -1, 2, -1, -1, -1, 3, -1, -1, -1, -1, -1, -1, -1};
    single_plane_ = chain4() ? -1 : kPlaneOfMask[map_mask()];
}

}  // namespace emu
