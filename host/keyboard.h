// What the PC BIOS puts in its keyboard buffer for a key pressed on the host,
// in the window (SDL) or on the web page (a browser's keyboard event).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

// A key by its place on the keyboard: the USB HID usage ID of the keyboard
// page. SDL's scan codes are these numbers, and browsers name the same keys in
// KeyboardEvent.code ("KeyA" is usage 04h).
using KeyUsage = uint16_t;

struct KeyPress {
    KeyUsage key = 0;
    // The key's character without modifiers in the host's layout (0: none or
    // not ASCII); it stands in for keys that have no PC scan code.
    char character = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;  // Caps Lock is on
};

// The BIOS keystroke word, scan code in the high byte and character in the low
// byte, for a key press with US layout meaning, e.g. 'a' gives 1E61h, Enter
// 1C0Dh, F1 3B00h. Keys that put nothing in the BIOS buffer on their own
// (Shift, Ctrl, Alt, Caps Lock, ...) give nothing.
std::optional<uint16_t> bios_keystroke(const KeyPress& press);

// The usage of a key as a browser's KeyboardEvent.code names it ("KeyA",
// "Digit1", "Enter", "ArrowUp", "Numpad7", "ShiftLeft"); nothing for a name
// not known here.
std::optional<KeyUsage> key_usage_of_code(std::string_view code);

}  // namespace host
