// The BIOS teletype (int 10h AH=0Eh) in the 80x25 text mode, and the DOS
// console output (the CON device) that writes through it.
//
// Emulated, on display page 0: a character goes into the cell at the cursor,
// keeping the cell's attribute, and the cursor moves right; past column 80 it
// wraps to the next row. Carriage return (0Dh) goes to column 0, line feed
// (0Ah) one row down, backspace (08h) one column left without erasing and
// never past column 0, bell (07h) changes nothing on the screen. A line feed
// or wrap on row 25 scrolls rows 2-25 up one row and blanks row 25 with
// spaces in the default attribute. The BIOS moves the hardware cursor (CRTC
// 0Eh/0Fh) after every character. The console expands a tab (09h) to spaces
// up to the next column that is a multiple of 8.
// Not emulated: other display pages, the teletype in graphics modes (the
// machine drops console output there), the beep.
#pragma once

#include <cstdint>

namespace emu {

struct Vga;

namespace text {
inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
}  // namespace text

// The BIOS's cursor position on page 0 (BIOS data area 40:50h).
struct TextCursor {
    int row = 0;
    int column = 0;
};

// Puts the BIOS cursor and the hardware cursor at the given cell.
void bios_set_cursor(Vga& vga, TextCursor& cursor, int row, int column);
void bios_teletype(Vga& vga, TextCursor& cursor, uint8_t character);
// One byte written to the DOS console.
void dos_console_put(Vga& vga, TextCursor& cursor, uint8_t character);

}  // namespace emu
