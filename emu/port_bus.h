// The port bus: which of the VGA's units answers at each I/O port, and what
// a write there does (each unit says: nothing the scan-out shows, the
// picture, or the timing; see emu/write_effect.h).
//
// Emulated: the colour addresses (3C0h-3CFh, 3D4h/3D5h, 3DAh) and input
// status 0 (3C2h, read as 0). Input status 1 (3DAh) is the machine's: it
// depends on the beam (emu/status_poller.h); reading it also resets the
// attribute controller's flip-flop. Not emulated: the mono addresses
// (3B4h/3B5h/3BAh), the feature control register, the video subsystem
// enable; a write where nothing listens is lost, a read there sees an open
// bus (FFh).
#pragma once

#include <cstdint>

#include "emu/vga.h"
#include "emu/write_effect.h"

namespace emu {

namespace port_bus {

// What a write of `value` to `port` would do, asked before it is made.
inline WriteEffect write_effect(const Vga& vga, uint16_t port, uint8_t value) {
    switch (port) {
        case port::kAttributeWrite:
            return vga.ac.write_effect(value);
        case port::kMiscOutputWrite:
            return vga.misc.write_effect(value);
        case port::kSequencerData:
            return vga.seq.data_write_effect(value);
        case port::kDacData:
            return vga.dac.data_write_effect(value);
        case port::kCrtcData:
            return vga.crtc.data_write_effect(value);
        default:
            // The index registers, the DAC's positions and pel mask (not
            // applied), the graphics controller (the processor's side).
            return WriteEffect::kNone;
    }
}

inline void write(Vga& vga, uint16_t port, uint8_t value) {
    switch (port) {
        case port::kAttributeWrite:
            vga.ac.write(value);
            break;
        case port::kMiscOutputWrite:
            vga.misc.write(value);
            break;
        case port::kSequencerIndex:
            vga.seq.write_index(value);
            break;
        case port::kSequencerData:
            vga.seq.write_data(value);
            break;
        case port::kDacPelMask:
            vga.dac.set_pel_mask(value);
            break;
        case port::kDacReadIndex:
            vga.dac.set_read_index(value);
            break;
        case port::kDacWriteIndex:
            vga.dac.set_write_index(value);
            break;
        case port::kDacData:
            vga.dac.write_data(value);
            break;
        case port::kGraphicsIndex:
            vga.gc.write_index(value);
            break;
        case port::kGraphicsData:
            vga.gc.write_data(value);
            break;
        case port::kCrtcIndex:
            vga.crtc.write_index(value);
            break;
        case port::kCrtcData:
            vga.crtc.write_data(value);
            break;
        default:
            break;  // nothing listens there
    }
}

// Any port but input status 1.
uint8_t read(Vga& vga, uint16_t port);

}  // namespace port_bus

}  // namespace emu
