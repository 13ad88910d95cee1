#include "host/keyboard_sdl.h"

#include "host/keyboard.h"

namespace host {

// SDL numbers its scan codes by USB HID usage, as KeyUsage does.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RETURN == 0x28 && SDL_SCANCODE_KP_0 == 0x62 &&
              SDL_SCANCODE_LCTRL == 0xE0 && SDL_SCANCODE_RGUI == 0xE7);

std::optional<uint16_t> bios_keystroke(const SDL_Keysym& key) {
    // AltGr's mode switch is SDL's own number, outside the HID usages.
    if (key.scancode == SDL_SCANCODE_MODE) return std::nullopt;
    KeyPress press;
    press.key = static_cast<KeyUsage>(key.scancode);
    if (key.sym > 0 && key.sym < 0x80) press.character = static_cast<char>(key.sym);
    press.shift = (key.mod & KMOD_SHIFT) != 0;
    press.ctrl = (key.mod & KMOD_CTRL) != 0;
    press.alt = (key.mod & KMOD_ALT) != 0;
    press.caps_lock = (key.mod & KMOD_CAPS) != 0;
    return bios_keystroke(press);
}

}  // namespace host
