// The BIOS keyboard buffer, as int 16h shows it to a program.
//
// Emulated: keys (scan code << 8 | ASCII) put in by the host, each becoming
// visible when virtual time reaches the moment it was pressed; AH=01h (is a
// key waiting? the key stays) and AH=00h (take the key).
// Not emulated: the keyboard controller, scan code translation, shift state,
// the 15-key limit of the BIOS buffer (the host never types that fast).
#pragma once

#include <cstdint>
#include <deque>

#include "emu/frame.h"

namespace emu {

class Keyboard {
public:
    void press_at(Picoseconds time, uint16_t key);
    int waiting(Picoseconds now) const;
    bool any_waiting(Picoseconds now) const { return !keys_.empty() && keys_.front().time <= now; }
    // The oldest key that has arrived, removed; 0 when none has.
    uint16_t take(Picoseconds now);
    // When the oldest key pressed arrives (or arrived); `never` without one.
    Picoseconds next_arrival(Picoseconds never) const { return keys_.empty() ? never : keys_.front().time; }

private:
    struct Key {
        Picoseconds time;
        uint16_t code;
    };
    std::deque<Key> keys_;  // in order of arrival
};

}  // namespace emu
