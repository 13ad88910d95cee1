// The layer's global state: DisplayState, the pel-panning table, scan_shift,
// and what the checked build is told and tells.
#include "display/check.h"
#include "display/mx.h"

DisplayState mx_state;

const uint8_t pel_pan_table[4] = {0, 2, 4, 6};

uint8_t scan_shift;

const uint8_t mx_checked_build = checked_build ? 1 : 0;
uint8_t mx_allow_wrapping;
