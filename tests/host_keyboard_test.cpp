// Keys pressed in the window as BIOS keystroke words.
#include <gtest/gtest.h>

#include "host/keyboard_sdl.h"

namespace {

SDL_Keysym key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.scancode = scancode;
    k.sym = sym;
    k.mod = mod;
    return k;
}

TEST(HostKeyboard, KeysGiveTheirBiosScanCodeAndCharacter) {
    struct Case {
        SDL_Keysym key;
        uint16_t word;
    };
    const Case cases[] = {
        {key(SDL_SCANCODE_A, SDLK_a), 0x1E61},
        {key(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT), 0x1E41},
        {key(SDL_SCANCODE_A, SDLK_a, KMOD_CAPS), 0x1E41},
        {key(SDL_SCANCODE_A, SDLK_a, KMOD_CAPS | KMOD_RSHIFT), 0x1E61},
        {key(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL), 0x2E03},
        {key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), 0x2D00},
        {key(SDL_SCANCODE_SPACE, SDLK_SPACE), 0x3920},
        {key(SDL_SCANCODE_RETURN, SDLK_RETURN), 0x1C0D},
        {key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), 0x011B},
        {key(SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT), 0x0221},
        {key(SDL_SCANCODE_F1, SDLK_F1), 0x3B00},
        {key(SDL_SCANCODE_UP, SDLK_UP), 0x4800},
        // No PC scan code: still a key, with its character or none.
        {key(SDL_SCANCODE_NONUSBACKSLASH, '<'), 0x003C},
        {key(SDL_SCANCODE_AUDIOMUTE, SDLK_AUDIOMUTE), 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.key.scancode));
        auto word = host::bios_keystroke(c.key);
        ASSERT_TRUE(word.has_value());
        EXPECT_EQ(*word, c.word);
    }
}

TEST(HostKeyboard, ModifiersAloneAreNoKeystroke) {
    for (SDL_Scancode s : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_CAPSLOCK,
                           SDL_SCANCODE_LGUI}) {
        EXPECT_FALSE(host::bios_keystroke(key(s, SDLK_UNKNOWN)).has_value()) << SDL_GetScancodeName(s);
    }
}

}  // namespace
