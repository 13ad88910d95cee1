// The characters on the emulated PC's text screen, as text: what the DOS
// console shows of a program's output (its banner after the show).
#pragma once

#include <string>

#include "emu/machine.h"

namespace host {

// The 80x25 text screen (display page 0) top to bottom, each row without its
// trailing blanks, rows joined by '\n', blank rows at the bottom left out.
// Characters outside printable ASCII show as '?', the null character as a
// blank. Empty when the screen is not in the BIOS text mode.
std::string text_screen(const emu::Machine& machine);

}  // namespace host
