// The two BIOS video modes the program uses (int 10h, AH=00h).
//
// Emulated: mode 13h (320x200 in 256 colours, chained) and mode 03h (80x25
// colour text, 400 lines at 70 Hz with 9-dot characters) with the register
// values of the IBM VGA BIOS, the default DAC contents of each, cleared video
// memory, start address 0 and line compare 3FFh (no split). The attribute
// flip-flop is left expecting an index and the palette address source set.
// In the text mode every cell holds a space in the default attribute (07h) and
// plane 2 holds the font (emu/text_font.h); the cursor is an underline on the
// cell rows 13-14 at the top left (the machine keeps the BIOS cursor
// position; see bios_teletype.h).
// Not emulated: the other modes (a request for one is ignored), the rest of
// the BIOS data area.
#pragma once

#include <cstdint>

namespace emu {

struct Vga;
class Dac;

namespace bios {
inline constexpr uint8_t kModeText80x25 = 0x03;
inline constexpr uint8_t kMode320x200x256 = 0x13;
inline constexpr uint8_t kTextAttribute = 0x07;  // light grey on black

// What the BIOS's own code runs, in instructions, charged at the processor's
// speed (estimates of a VGA BIOS, not counts of one):
// int 16h AH=01h: the INT, the test of the keyboard buffer's pointers, IRET.
inline constexpr int kKeyCheckInstructions = 30;
// int 16h AH=00h with a key there: as AH=01h, and the word taken out of the
// buffer and its head pointer moved on (with the wrap at the buffer's end).
inline constexpr int kKeyReadInstructions = 40;
// int 10h AH=00h before its memory clear: the register tables.
inline constexpr int kModeSetInstructions = 1000;
// A character written to the DOS console: DOS and the BIOS teletype
// (int 10h AH=0Eh) putting it on the text screen.
inline constexpr int kTeletypeInstructions = 120;
}  // namespace bios

// Returns false, touching nothing, for a mode it does not know.
bool bios_set_mode(Vga& vga, uint8_t mode);
void load_default_256_palette(Dac& dac);
void load_text_palette(Dac& dac);

}  // namespace emu
