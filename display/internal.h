// Steps shared between the display layer's source files. Internal to display/.
#pragma once

#include <stdint.h>

// Writes the display start address `address` (low byte first) as soon as the
// display is active, and the pel panning of x mod 4, then returns at the start
// of the next vertical retrace. Sets error_flag to 0.
void write_start_address(uint16_t address, uint16_t x);
