#include "emu/keyboard.h"

#include <algorithm>

namespace emu {

void Keyboard::press_at(Picoseconds time, uint16_t key) {
    // Keep arrival order; keys pressed for the same moment stay in call order.
    auto later = std::upper_bound(keys_.begin(), keys_.end(), time,
                                  [](Picoseconds t, const Key& k) { return t < k.time; });
    keys_.insert(later, Key{time, key});
}

int Keyboard::waiting(Picoseconds now) const {
    return static_cast<int>(
        std::count_if(keys_.begin(), keys_.end(), [now](const Key& k) { return k.time <= now; }));
}

uint16_t Keyboard::take(Picoseconds now) {
    if (!any_waiting(now)) return 0;
    uint16_t code = keys_.front().code;
    keys_.pop_front();
    return code;
}

}  // namespace emu
