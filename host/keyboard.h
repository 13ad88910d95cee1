// What the PC BIOS puts in its keyboard buffer for a key pressed in the window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace host {

// The BIOS keystroke word, scan code in the high byte and character in the low
// byte, for an SDL key press with US layout meaning, e.g. 'a' gives 1E61h,
// Enter 1C0Dh, F1 3B00h. Keys that put nothing in the BIOS buffer on their own
// (Shift, Ctrl, Alt, Caps Lock, ...) give nothing.
std::optional<uint16_t> bios_keystroke(const SDL_Keysym& key);

}  // namespace host
