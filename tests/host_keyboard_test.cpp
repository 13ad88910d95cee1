// Keys pressed in the window or on the web page as BIOS keystroke words.
#include <gtest/gtest.h>

#include "host/keyboard.h"
#include "host/keyboard_sdl.h"

namespace {

// Builds a keysym from a scancode, a keycode and modifier bits; zero-initialising it first leaves
// every other field zero.
SDL_Keysym key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.scancode = scancode;
    k.sym = sym;
    k.mod = mod;
    return k;
}

// Each expected word holds the BIOS scan code in its high byte and the character in its low byte.
// Shifted A is 0x1E41, and caps lock with shift cancels back to lower case 0x1E61. Ctrl gives a
// control code (C to 0x03), and Alt leaves the character 0.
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
        // Names the failing case by its scancode, since the assertions in the loop do not say
        // which key they were on.
        SCOPED_TRACE(SDL_GetScancodeName(c.key.scancode));
        auto word = host::bios_keystroke(c.key);
        // Every key here, even one without a PC scan code, must give a word; ASSERT stops at the
        // first one that gives none.
        ASSERT_TRUE(word.has_value());
        EXPECT_EQ(*word, c.word);
    }
}

// Shift, Ctrl, Alt, Caps Lock and the GUI key alone yield an empty optional, unlike a key such as
// audio mute, which yields the word 0x0000.
TEST(HostKeyboard, ModifiersAloneAreNoKeystroke) {
    for (SDL_Scancode s : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_CAPSLOCK,
                           SDL_SCANCODE_LGUI}) {
        EXPECT_FALSE(host::bios_keystroke(key(s, SDLK_UNKNOWN)).has_value()) << SDL_GetScancodeName(s);
    }
}

// The page names keys as browsers do (KeyboardEvent.code) and gets the same
// words as the window for the same keys.
TEST(HostKeyboard, BrowserKeyNamesGiveTheWindowsWords) {
    struct Case {
        const char* code;
        SDL_Scancode same_as;
    };
    const Case cases[] = {
        {"KeyA", SDL_SCANCODE_A}, {"KeyZ", SDL_SCANCODE_Z}, {"Digit1", SDL_SCANCODE_1},
        {"Digit0", SDL_SCANCODE_0}, {"Enter", SDL_SCANCODE_RETURN}, {"Space", SDL_SCANCODE_SPACE},
        {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Escape", SDL_SCANCODE_ESCAPE},
        {"Quote", SDL_SCANCODE_APOSTROPHE}, {"Backquote", SDL_SCANCODE_GRAVE},
        {"F1", SDL_SCANCODE_F1}, {"F12", SDL_SCANCODE_F12}, {"ArrowUp", SDL_SCANCODE_UP},
        {"Numpad0", SDL_SCANCODE_KP_0}, {"Numpad9", SDL_SCANCODE_KP_9},
        {"NumpadEnter", SDL_SCANCODE_KP_ENTER}, {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
        {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH}, {"ShiftLeft", SDL_SCANCODE_LSHIFT},
        {"MetaRight", SDL_SCANCODE_RGUI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        auto usage = host::key_usage_of_code(c.code);
        ASSERT_TRUE(usage.has_value());
        // A browser code must map to the usage whose value equals the SDL scancode's, so the page
        // and the window can be compared key for key.
        EXPECT_EQ(*usage, static_cast<host::KeyUsage>(c.same_as));
        for (bool shift : {false, true}) {
            host::KeyPress press;
            press.key = *usage;
            press.shift = shift;
            // The window's key is built with an unknown keycode, so the word must come from
            // scancode and shift alone. For ShiftLeft and MetaRight both sides are empty
            // optionals, which also compare equal.
            EXPECT_EQ(host::bios_keystroke(press), host::bios_keystroke(key(c.same_as, SDLK_UNKNOWN,
                                                                          shift ? KMOD_LSHIFT : KMOD_NONE)));
        }
    }
    // Refused names: the empty code, a bare prefix, a lower-case letter, two letters, Digit with
    // 10 or a leading zero, F0 and F25, Numpad10, and a name outside the set.
    for (const char* unknown : {"", "Key", "Keya", "KeyAB", "Digit10", "Digit01", "F0", "F25", "Numpad10", "Fn"}) {
        EXPECT_FALSE(host::key_usage_of_code(unknown).has_value()) << '"' << unknown << '"';
    }
}

}  // namespace
