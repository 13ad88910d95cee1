/*
 * Maps host key presses to BIOS keystroke words, and browser key code names to USB HID usages.
 * bios_keystroke looks up the usage in kKeys, a table of PC scan codes with plain and shifted
 * characters, then applies Caps Lock, Ctrl and Alt; a key missing from the table yields only its
 * character. key_usage_of_code works out the numbered runs (letters, digits, keypad digits,
 * function keys) by arithmetic and finds the rest in kNamedKeys. Nothing is kept between calls.
 */
#include "host/keyboard.h"

#include <string>

namespace host {

namespace {

// USB HID usage IDs, keyboard page 07h. Letters, digits, function keys and
// keypad digits each run in order.
constexpr KeyUsage letter(char c) { return static_cast<KeyUsage>(0x04 + (c - 'A')); }
// Digit 0 comes after 9 in the run: digit(1) is 1Eh, digit(9) is 26h and digit(0) is 27h.
constexpr KeyUsage digit(int n) { return static_cast<KeyUsage>(n == 0 ? 0x27 : 0x1E + n - 1); }
// F1-F12 and F13-F24 are two separate runs: function_key(12) is 45h and function_key(13) is 68h.
constexpr KeyUsage function_key(int n) { return static_cast<KeyUsage>(n <= 12 ? 0x3A + n - 1 : 0x68 + n - 13); }
// Keypad 1-9 come first, then 0: keypad_digit(1) is 59h and keypad_digit(0) is 62h.
constexpr KeyUsage keypad_digit(int n) { return static_cast<KeyUsage>(n == 0 ? 0x62 : 0x59 + n - 1); }

constexpr KeyUsage kEnter = 0x28, kEscape = 0x29, kBackspace = 0x2A, kTab = 0x2B, kSpace = 0x2C;
constexpr KeyUsage kMinus = 0x2D, kEqual = 0x2E, kBracketLeft = 0x2F, kBracketRight = 0x30;
constexpr KeyUsage kBackslash = 0x31, kSemicolon = 0x33, kQuote = 0x34, kBackquote = 0x35;
constexpr KeyUsage kComma = 0x36, kPeriod = 0x37, kSlash = 0x38, kCapsLock = 0x39;
constexpr KeyUsage kScrollLock = 0x47, kInsert = 0x49, kHome = 0x4A, kPageUp = 0x4B;
constexpr KeyUsage kDelete = 0x4C, kEnd = 0x4D, kPageDown = 0x4E;
constexpr KeyUsage kArrowRight = 0x4F, kArrowLeft = 0x50, kArrowDown = 0x51, kArrowUp = 0x52;
constexpr KeyUsage kNumLock = 0x53, kNumpadDivide = 0x54, kNumpadMultiply = 0x55;
constexpr KeyUsage kNumpadSubtract = 0x56, kNumpadAdd = 0x57, kNumpadEnter = 0x58, kNumpadDecimal = 0x63;
constexpr KeyUsage kIntlBackslash = 0x64;
constexpr KeyUsage kFirstModifier = 0xE0, kLastModifier = 0xE7;  // Ctrl, Shift, Alt, GUI; left, right

struct KeyCode {
    KeyUsage key;
    uint8_t scan;    // PC/XT scan code (set 1)
    char plain;      // the character without Shift (0: none)
    char shifted;    // with Shift
};

// Searched in order, and the first match wins. Some keys share a scan code, such as both Enter
// keys, or Home and keypad 7; in those pairs only the character differs.
constexpr KeyCode kKeys[] = {
    {kEscape, 0x01, 0x1B, 0x1B},
    {digit(1), 0x02, '1', '!'}, {digit(2), 0x03, '2', '@'}, {digit(3), 0x04, '3', '#'},
    {digit(4), 0x05, '4', '$'}, {digit(5), 0x06, '5', '%'}, {digit(6), 0x07, '6', '^'},
    {digit(7), 0x08, '7', '&'}, {digit(8), 0x09, '8', '*'}, {digit(9), 0x0A, '9', '('},
    {digit(0), 0x0B, '0', ')'}, {kMinus, 0x0C, '-', '_'}, {kEqual, 0x0D, '=', '+'},
    {kBackspace, 0x0E, 0x08, 0x08}, {kTab, 0x0F, 0x09, 0x00},
    {letter('Q'), 0x10, 'q', 'Q'}, {letter('W'), 0x11, 'w', 'W'}, {letter('E'), 0x12, 'e', 'E'},
    {letter('R'), 0x13, 'r', 'R'}, {letter('T'), 0x14, 't', 'T'}, {letter('Y'), 0x15, 'y', 'Y'},
    {letter('U'), 0x16, 'u', 'U'}, {letter('I'), 0x17, 'i', 'I'}, {letter('O'), 0x18, 'o', 'O'},
    {letter('P'), 0x19, 'p', 'P'}, {kBracketLeft, 0x1A, '[', '{'}, {kBracketRight, 0x1B, ']', '}'},
    {kEnter, 0x1C, 0x0D, 0x0D}, {kNumpadEnter, 0x1C, 0x0D, 0x0D},
    {letter('A'), 0x1E, 'a', 'A'}, {letter('S'), 0x1F, 's', 'S'}, {letter('D'), 0x20, 'd', 'D'},
    {letter('F'), 0x21, 'f', 'F'}, {letter('G'), 0x22, 'g', 'G'}, {letter('H'), 0x23, 'h', 'H'},
    {letter('J'), 0x24, 'j', 'J'}, {letter('K'), 0x25, 'k', 'K'}, {letter('L'), 0x26, 'l', 'L'},
    {kSemicolon, 0x27, ';', ':'}, {kQuote, 0x28, '\'', '"'}, {kBackquote, 0x29, '`', '~'},
    {kBackslash, 0x2B, '\\', '|'},
    {letter('Z'), 0x2C, 'z', 'Z'}, {letter('X'), 0x2D, 'x', 'X'}, {letter('C'), 0x2E, 'c', 'C'},
    {letter('V'), 0x2F, 'v', 'V'}, {letter('B'), 0x30, 'b', 'B'}, {letter('N'), 0x31, 'n', 'N'},
    {letter('M'), 0x32, 'm', 'M'}, {kComma, 0x33, ',', '<'}, {kPeriod, 0x34, '.', '>'},
    {kSlash, 0x35, '/', '?'}, {kNumpadMultiply, 0x37, '*', '*'}, {kSpace, 0x39, ' ', ' '},
    {function_key(1), 0x3B, 0, 0}, {function_key(2), 0x3C, 0, 0}, {function_key(3), 0x3D, 0, 0},
    {function_key(4), 0x3E, 0, 0}, {function_key(5), 0x3F, 0, 0}, {function_key(6), 0x40, 0, 0},
    {function_key(7), 0x41, 0, 0}, {function_key(8), 0x42, 0, 0}, {function_key(9), 0x43, 0, 0},
    {function_key(10), 0x44, 0, 0}, {function_key(11), 0x85, 0, 0}, {function_key(12), 0x86, 0, 0},
    {kHome, 0x47, 0, 0}, {kArrowUp, 0x48, 0, 0}, {kPageUp, 0x49, 0, 0},
    {kNumpadSubtract, 0x4A, '-', '-'}, {kArrowLeft, 0x4B, 0, 0},
    {kArrowRight, 0x4D, 0, 0}, {kNumpadAdd, 0x4E, '+', '+'},
    {kEnd, 0x4F, 0, 0}, {kArrowDown, 0x50, 0, 0},
    {kPageDown, 0x51, 0, 0}, {kInsert, 0x52, 0, 0},
    {kDelete, 0x53, 0, 0},
    {keypad_digit(7), 0x47, '7', '7'}, {keypad_digit(8), 0x48, '8', '8'},
    {keypad_digit(9), 0x49, '9', '9'}, {keypad_digit(4), 0x4B, '4', '4'},
    {keypad_digit(5), 0x4C, '5', '5'}, {keypad_digit(6), 0x4D, '6', '6'},
    {keypad_digit(1), 0x4F, '1', '1'}, {keypad_digit(2), 0x50, '2', '2'},
    {keypad_digit(3), 0x51, '3', '3'}, {keypad_digit(0), 0x52, '0', '0'},
    {kNumpadDecimal, 0x53, '.', '.'}, {kNumpadDivide, 0x35, '/', '/'},
};

// Modifier and lock keys change how other keys read but make no keystroke of their own.
bool is_modifier_only(KeyUsage key) {
    return (key >= kFirstModifier && key <= kLastModifier) || key == kCapsLock || key == kNumLock ||
           key == kScrollLock;
}

// Ctrl with a letter gives its place in the alphabet: 'c' minus 60h is 03h.
constexpr uint8_t kCtrlLetterBase = 'a' - 1;  // Ctrl+A is 01h

// Browser names of the keys that are not in a numbered run.
struct NamedKey {
    std::string_view code;
    KeyUsage key;
};

// The modifier entries use raw usages in the same order as the kFirstModifier..kLastModifier run.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", kEnter}, {"Escape", kEscape}, {"Backspace", kBackspace}, {"Tab", kTab},
    {"Space", kSpace}, {"Minus", kMinus}, {"Equal", kEqual}, {"BracketLeft", kBracketLeft},
    {"BracketRight", kBracketRight}, {"Backslash", kBackslash}, {"Semicolon", kSemicolon},
    {"Quote", kQuote}, {"Backquote", kBackquote}, {"Comma", kComma}, {"Period", kPeriod},
    {"Slash", kSlash}, {"CapsLock", kCapsLock}, {"ScrollLock", kScrollLock}, {"Insert", kInsert},
    {"Home", kHome}, {"PageUp", kPageUp}, {"Delete", kDelete}, {"End", kEnd},
    {"PageDown", kPageDown}, {"ArrowRight", kArrowRight}, {"ArrowLeft", kArrowLeft},
    {"ArrowDown", kArrowDown}, {"ArrowUp", kArrowUp}, {"NumLock", kNumLock},
    {"NumpadDivide", kNumpadDivide}, {"NumpadMultiply", kNumpadMultiply},
    {"NumpadSubtract", kNumpadSubtract}, {"NumpadAdd", kNumpadAdd}, {"NumpadEnter", kNumpadEnter},
    {"NumpadDecimal", kNumpadDecimal}, {"IntlBackslash", kIntlBackslash},
    {"ControlLeft", 0xE0}, {"ShiftLeft", 0xE1}, {"AltLeft", 0xE2}, {"MetaLeft", 0xE3},
    {"ControlRight", 0xE4}, {"ShiftRight", 0xE5}, {"AltRight", 0xE6}, {"MetaRight", 0xE7},
};

// "F7" -> 7, "Numpad0" -> 0 for a name that is `prefix` and a number in [low, high].
std::optional<int> numbered(std::string_view code, std::string_view prefix, int low, int high) {
    // Rejects a wrong prefix, a bare prefix, and more than two characters after the prefix.
    if (!code.starts_with(prefix) || code.size() == prefix.size() || code.size() > prefix.size() + 2) {
        return std::nullopt;
    }
    int n = 0;
    for (char c : code.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // A two-digit number with a leading zero, such as "F07", is refused, so each key has a single
    // spelling.
    if (n < low || n > high || (code.size() == prefix.size() + 2 && code[prefix.size()] == '0')) {
        return std::nullopt;
    }
    return n;
}

}  // namespace

std::optional<uint16_t> bios_keystroke(const KeyPress& press) {
    if (is_modifier_only(press.key)) return std::nullopt;
    for (const KeyCode& code : kKeys) {
        if (code.key != press.key) continue;
        // Whether a key is a letter is decided by its plain character, so Caps Lock and Ctrl
        // affect only the 26 letter rows.
        bool is_letter = code.plain >= 'a' && code.plain <= 'z';
        bool shift = press.shift;
        // Caps Lock inverts Shift for letters only, so Shift with Caps Lock gives lowercase.
        if (is_letter && press.caps_lock) shift = !shift;
        uint8_t character = static_cast<uint8_t>(shift ? code.shifted : code.plain);
        // Ctrl uses the plain letter, so it overrides Shift: Ctrl+Shift+A is still 01h.
        if (is_letter && press.ctrl) character = static_cast<uint8_t>(code.plain - kCtrlLetterBase);
        if (press.alt) character = 0;  // Alt+key: the scan code alone
        // The scan code goes in the high byte and the character in the low byte: Shift+A gives
        // 1E41h.
        return static_cast<uint16_t>((code.scan << 8) | character);
    }
    // Another key: no PC scan code for it, so the character alone when it has
    // one, else a zero word; it is a key all the same.
    if (press.character > 0) return static_cast<uint16_t>(press.character);
    return uint16_t{0};
}

std::optional<KeyUsage> key_usage_of_code(std::string_view code) {
    // "Key" plus one uppercase letter: "KeyQ" gives 04h + ('Q' - 'A') = 14h.
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') return letter(code[3]);
    if (auto n = numbered(code, "Digit", 0, 9)) return digit(*n);
    // Names with a word after "Numpad", such as "NumpadAdd", fail this number parse and are found
    // in the named table.
    if (auto n = numbered(code, "Numpad", 0, 9)) return keypad_digit(*n);
    // F accepts 1 to 24, which covers both function key runs.
    if (auto n = numbered(code, "F", 1, 24)) return function_key(*n);
    // The other names must match exactly; an unknown name gives nullopt.
    for (const NamedKey& named : kNamedKeys) {
        if (named.code == code) return named.key;
    }
    return std::nullopt;
}

}  // namespace host
