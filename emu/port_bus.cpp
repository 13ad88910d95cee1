/*
 * Answers a processor read from a VGA port by handing it to the unit that answers there, returning
 * the index or data register that unit shows; input status 1 is answered by the machine instead,
 * since it depends on the beam.
 */
#include "emu/port_bus.h"

namespace emu::port_bus {

namespace {
// A port nobody answers reads as an open bus, all bits set.
constexpr uint8_t kOpenBus = 0xFF;
constexpr uint8_t kInputStatus0 = 0x00;
// Shares 3C2h with the miscellaneous output write: writes there reach that register, reads return
// this constant.
constexpr uint16_t kInputStatus0Port = 0x3C2;
}  // namespace

uint8_t read(Vga& vga, uint16_t port) {
    switch (port) {
        case port::kAttributeWrite:
            return vga.ac.read_index();
        case port::kAttributeRead:
            return vga.ac.read_data();
        case kInputStatus0Port:
            return kInputStatus0;
        case port::kSequencerIndex:
            return vga.seq.read_index();
        case port::kSequencerData:
            return vga.seq.read_data();
        case port::kDacPelMask:
            return vga.dac.pel_mask();
        case port::kDacReadIndex:
            // A read at the DAC's read-index port returns the DAC's state, not the index last
            // written there.
            return vga.dac.state();
        case port::kDacWriteIndex:
            return vga.dac.write_index();
        case port::kDacData:
            return vga.dac.read_data();
        case port::kMiscOutputRead:
            return vga.misc.read();
        case port::kGraphicsIndex:
            return vga.gc.read_index();
        case port::kGraphicsData:
            return vga.gc.read_data();
        case port::kCrtcIndex:
            return vga.crtc.read_index();
        case port::kCrtcData:
            return vga.crtc.read_data();
        default:
            return kOpenBus;
    }
}

}  // namespace emu::port_bus
