// Keys pressed in the SDL window as BIOS keystroke words (see keyboard.h).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace host {

std::optional<uint16_t> bios_keystroke(const SDL_Keysym& key);

}  // namespace host
