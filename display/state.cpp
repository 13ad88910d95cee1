// The layer's global state: DisplayState, the pel-panning table, scan_shift.
#include "display/mx.h"

DisplayState mx_state;

const uint8_t pel_pan_table[4] = {0, 2, 4, 6};

uint8_t scan_shift;
