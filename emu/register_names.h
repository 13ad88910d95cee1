// The VGA's registers by name, with their fields: for the trace of a run and
// the inspector. A port write reaches a register through the unit's ports:
// an index port selects a register, the data port writes the one selected;
// the attribute controller takes index and data in turn at one port; the DAC
// takes red, green and blue of the entry its write index points at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace emu {

enum class Unit : uint8_t { kNone, kMisc, kSequencer, kCrtc, kGraphics, kAttribute, kDac };

// What the data ports reach at a moment: each unit's index, the attribute
// controller's flip-flop, the DAC's write entry and component.
struct PortSelection {
    uint8_t sequencer = 0;
    uint8_t crtc = 0;
    uint8_t graphics = 0;
    uint8_t attribute = 0;      // the index, bits 0-4
    bool attribute_data = false;  // the next write to 3C0h is data
    uint8_t dac_entry = 0;
    uint8_t dac_component = 0;  // 0 red, 1 green, 2 blue
};

// The register a byte written to `port` reaches. For an index port (and the
// attribute controller's index phase) `selects` is set and `index` is the
// register the byte names; the DAC's data port gives the entry as `index`
// and the component; the DAC's index ports and pel mask have the
// pseudo-indices below.
struct ReachedRegister {
    Unit unit = Unit::kNone;
    int index = -1;
    bool selects = false;
    int component = -1;
};

namespace dac_reg {
inline constexpr int kPelMask = 0x100;
inline constexpr int kReadIndex = 0x101;
inline constexpr int kWriteIndex = 0x102;
}  // namespace dac_reg

ReachedRegister register_reached(uint16_t port, uint8_t value, const PortSelection& selection);

// A whole OUT as the register it reached in the end: a word written to an
// index port selects the register with its low byte and writes it with its
// high byte (at the data port after it); `data` is the byte the register got
// (for a selection, the index written). The attribute controller and the
// DAC take no word: for them the low byte counts.
struct WriteReached {
    ReachedRegister reached;
    uint8_t data = 0;
};
WriteReached write_reached(uint16_t port, uint16_t value, int bits, const PortSelection& selection);

// "SEQ", "CRTC", "GC", "AC", "DAC", "MISC"; empty for none.
std::string_view unit_name(Unit unit);
// The number of data registers of a unit (the DAC: its 256 entries).
int register_count(Unit unit);
// "start address high"; empty for an index the unit does not have.
std::string register_name(Unit unit, int index);
// "CRTC 0Ch start address high", "AC 13h horizontal pel panning", "MISC output".
std::string register_label(Unit unit, int index);
// How a write reads: "CRTC 0Ch start address high", "CRTC index -> 0Ch start
// address high", "DAC 2Ah green", "port 3DBh" (nothing there).
std::string describe_write(uint16_t port, const ReachedRegister& reached);
// The register's fields in `value`: "maximum scan line 1, vertical blank
// start bit 9 0, line compare bit 9 1, double scan 0"; empty when the
// register is one number (its name says what).
std::string register_fields(Unit unit, int index, uint8_t value);

}  // namespace emu
