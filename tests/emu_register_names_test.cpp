// The VGA's registers by name and their fields, as the trace and the
// inspector show them.
#include <gtest/gtest.h>

#include "emu/register_names.h"

namespace {

using emu::Unit;

// One register of one unit, a byte written to it, the label expected for that register and the
// text expected for that byte's fields. An empty fields string is expected for registers the
// helper gives no breakdown for, such as the start address or the bit mask.
struct NameCase {
    Unit unit;
    int index;
    uint8_t value;
    const char* label;
    const char* fields;
};

TEST(EmuRegisterNames, LabelsAndFields) {
    const NameCase cases[] = {
        {Unit::kCrtc, 0x00, 0x5F, "CRTC 00h horizontal total", ""},
        {Unit::kCrtc, 0x07, 0x1F, "CRTC 07h overflow",
         "vertical total bit 8 1, vertical display end bit 8 1, vertical retrace start bit 8 1, "
         "vertical blank start bit 8 1, line compare bit 8 1, vertical total bit 9 0, "
         "vertical display end bit 9 0, vertical retrace start bit 9 0"},
        {Unit::kCrtc, 0x09, 0xC1, "CRTC 09h maximum scan line",
         "maximum scan line 1, vertical blank start bit 9 0, line compare bit 9 1, double scan 1"},
        {Unit::kCrtc, 0x09, 0x1F, "CRTC 09h maximum scan line",
         "maximum scan line 31, vertical blank start bit 9 0, line compare bit 9 0, double scan 0"},
        {Unit::kCrtc, 0x0C, 0x12, "CRTC 0Ch start address high", ""},
        {Unit::kCrtc, 0x13, 0x28, "CRTC 13h offset", ""},
        {Unit::kCrtc, 0x18, 0xFF, "CRTC 18h line compare", ""},
        {Unit::kCrtc, 0x19, 0x00, "CRTC 19h (none)", ""},
        {Unit::kSequencer, 0x00, 0x03, "SEQ 00h reset", "asynchronous reset off 1, synchronous reset off 1"},
        {Unit::kSequencer, 0x02, 0x0F, "SEQ 02h map mask", "map mask 1111b"},
        {Unit::kSequencer, 0x02, 0xF1, "SEQ 02h map mask", "map mask 0001b"},
        {Unit::kSequencer, 0x04, 0x06, "SEQ 04h memory mode", "extended memory 1, odd/even off 1, chain-4 0"},
        {Unit::kSequencer, 0x05, 0x00, "SEQ 05h (none)", ""},
        {Unit::kGraphics, 0x04, 0x03, "GC 04h read map select", "read map 3"},
        {Unit::kGraphics, 0x05, 0x41, "GC 05h graphics mode",
         "write mode 1, read mode 0, odd/even 0, shift interleave 0, 256-colour shift 1"},
        {Unit::kGraphics, 0x08, 0xFF, "GC 08h bit mask", ""},
        {Unit::kAttribute, 0x00, 0x3F, "AC palette 00h", "colour 63"},
        {Unit::kAttribute, 0x0F, 0xFF, "AC palette 0Fh", "colour 63"},
        {Unit::kAttribute, 0x10, 0x61, "AC 10h mode control",
         "graphics 1, monochrome 0, line graphics 0, blink 0, panning compatibility 1, 8-bit colour 1, "
         "palette bits 5-4 select 0"},
        {Unit::kAttribute, 0x13, 0x07, "AC 13h horizontal pel panning", "pel panning 7"},
        {Unit::kAttribute, 0x14, 0x0E, "AC 14h colour select", "colour bits 5-4 2, colour bits 7-6 3"},
        {Unit::kAttribute, 0x15, 0x00, "AC 15h (none)", ""},
        {Unit::kMisc, 0, 0x63, "MISC output",
         "colour addresses 1, RAM enable 1, clock select 0, odd/even page 1, horizontal sync negative 1, "
         "vertical sync negative 0"},
        {Unit::kDac, 0x00, 0x3F, "DAC entry 00h", ""},
        {Unit::kDac, 0xFF, 0x3F, "DAC entry FFh", ""},
    };
    // SCOPED_TRACE tags every failure in this pass with the case's label, so one table can hold
    // all units without losing which row failed.
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(emu::register_label(c.unit, c.index), c.label);
        EXPECT_EQ(emu::register_fields(c.unit, c.index, c.value), c.fields);
    }
}

// One write: the port, the byte, the index and flip-flop state selected before the write, and the
// text describe_write is expected to give for it.
struct WriteCase {
    uint16_t port;
    uint8_t value;
    emu::PortSelection selection;
    const char* described;
};

// A write to an index port is described as "index ->" and the register its byte selects. A write
// to a data port is described by the register the selection already holds. A default PortSelection
// holds index 0 in every unit and the attribute flip-flop on index, as the {} cases show: 3D5h
// with {} reaches CRTC 00h.
TEST(EmuRegisterNames, WritesReachTheSelectedRegister) {
    // Only the CRTC index is set, so 3D5h reaches 0Ch while every other unit stays at index 0.
    emu::PortSelection crtc_0c;
    crtc_0c.crtc = 0x0C;
    emu::PortSelection ac_index;
    ac_index.attribute = 0x13;
    // Same index as ac_index but with the flip-flop on data, so a 3C0h write reaches register 13h
    // instead of loading a new index.
    emu::PortSelection ac_data = ac_index;
    ac_data.attribute_data = true;
    // Component 2 of entry FFh is named blue; the default component 0 is named red, as the 3C9h
    // case with {} shows.
    emu::PortSelection dac_last;
    dac_last.dac_entry = 0xFF;
    dac_last.dac_component = 2;
    // One selection holds both a sequencer and a graphics index, so each data port is checked to
    // read only its own unit's index.
    emu::PortSelection seq_2_gc_4;
    seq_2_gc_4.sequencer = 2;
    seq_2_gc_4.graphics = 4;
    // Ports outside the named registers, here 3DBh and 3B4h, are described only by their number.
    const WriteCase cases[] = {
        {0x3D4, 0x0C, {}, "CRTC index -> 0Ch start address high"},
        {0x3D5, 0x12, crtc_0c, "CRTC 0Ch start address high"},
        {0x3D5, 0x12, {}, "CRTC 00h horizontal total"},
        {0x3C4, 0x04, {}, "SEQ index -> 04h memory mode"},
        {0x3C5, 0x0F, seq_2_gc_4, "SEQ 02h map mask"},
        {0x3CE, 0x05, {}, "GC index -> 05h graphics mode"},
        {0x3CF, 0x01, seq_2_gc_4, "GC 04h read map select"},
        // The flip-flop says whether 3C0h takes an index or data; the index
        // byte's palette address source bit is not part of the index.
        {0x3C0, 0x33, {}, "AC index -> 13h horizontal pel panning"},
        {0x3C0, 0x33, ac_index, "AC index -> 13h horizontal pel panning"},
        {0x3C0, 0x04, ac_data, "AC 13h horizontal pel panning"},
        {0x3C0, 0x20, {}, "AC index -> palette 00h"},
        {0x3C2, 0x63, {}, "MISC output"},
        {0x3C6, 0xFF, {}, "DAC pel mask"},
        {0x3C7, 0x00, {}, "DAC read index"},
        {0x3C8, 0x00, {}, "DAC write index"},
        {0x3C9, 0x3F, {}, "DAC 00h red"},
        {0x3C9, 0x3F, dac_last, "DAC FFh blue"},
        {0x3DB, 0x00, {}, "port 3DBh"},
        {0x3B4, 0x00, {}, "port 3B4h"},
    };
    // register_reached turns the port, byte and prior selection into the register touched, and
    // describe_write formats that register for the port.
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.described);
        EXPECT_EQ(emu::describe_write(c.port, emu::register_reached(c.port, c.value, c.selection)), c.described);
    }
}

}  // namespace
