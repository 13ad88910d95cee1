/*
 * Turns VGA port writes into register names and field breakdowns for a trace or inspector.
 * register_reached maps one byte written to a port, given the current PortSelection, to the unit
 * and register it lands on, and write_reached extends that to a 16-bit OUT that both selects and
 * writes. The name tables and Field tables then feed register_name, register_label, describe_write
 * and register_fields, which build readable strings. Everything here is pure lookup: the selection
 * passed in is read, never changed.
 */
#include "emu/register_names.h"

#include <array>
#include <cstdio>
#include <span>

#include "emu/attribute_controller.h"
#include "emu/crtc.h"
#include "emu/dac.h"
#include "emu/graphics_controller.h"
#include "emu/misc_output.h"
#include "emu/sequencer.h"

namespace emu {
namespace {

constexpr std::array<std::string_view, seq::kCount> kSequencerNames = {
    "reset", "clocking mode", "map mask", "character map select", "memory mode"};

constexpr std::array<std::string_view, crtc::kCount> kCrtcNames = {
    "horizontal total",      "horizontal display end",  "horizontal blank start", "horizontal blank end",
    "horizontal retrace start", "horizontal retrace end", "vertical total",       "overflow",
    "preset row scan",       "maximum scan line",       "cursor start",           "cursor end",
    "start address high",    "start address low",       "cursor location high",   "cursor location low",
    "vertical retrace start", "vertical retrace end",   "vertical display end",   "offset",
    "underline location",    "vertical blank start",    "vertical blank end",     "mode control",
    "line compare"};

constexpr std::array<std::string_view, gc::kCount> kGraphicsNames = {
    "set/reset", "enable set/reset", "colour compare",   "data rotate", "read map select",
    "graphics mode", "miscellaneous", "colour don't care", "bit mask"};

// Sized from the mode control register up, because indices below it are the palette entries, which
// register_name names by number instead of from a table.
constexpr std::array<std::string_view, ac::kCount - ac::kModeControl> kAttributeNames = {
    "mode control", "overscan colour", "colour plane enable", "horizontal pel panning", "colour select"};

constexpr std::string_view kComponentNames[] = {"red", "green", "blue"};

// A field of a register: `width` bits from `shift`, shown in binary when it
// is a mask of planes, otherwise as a number.
struct Field {
    int index;
    std::string_view name;
    uint8_t shift;
    uint8_t width;
    bool binary = false;
};

// Each entry picks `width` bits at `shift` out of the register at `index`, and several entries may
// share one index. Their order here is the order register_fields prints them in.
constexpr Field kSequencerFields[] = {
    {seq::kReset, "asynchronous reset off", 0, 1},
    {seq::kReset, "synchronous reset off", 1, 1},
    {seq::kClockingMode, "8-dot characters", 0, 1},
    {seq::kClockingMode, "shift load", 2, 1},
    {seq::kClockingMode, "dot clock / 2", 3, 1},
    {seq::kClockingMode, "shift 4", 4, 1},
    {seq::kClockingMode, "screen off", 5, 1},
    {seq::kMapMask, "map mask", 0, 4, true},
    {seq::kCharMapSelect, "map B", 0, 2},
    {seq::kCharMapSelect, "map A", 2, 2},
    {seq::kCharMapSelect, "map B bit 2", 4, 1},
    {seq::kCharMapSelect, "map A bit 2", 5, 1},
    {seq::kMemoryMode, "extended memory", 1, 1},
    {seq::kMemoryMode, "odd/even off", 2, 1},
    {seq::kMemoryMode, "chain-4", 3, 1},
};

constexpr Field kCrtcFields[] = {
    {crtc::kHorizontalBlankEnd, "horizontal blank end bits 0-4", 0, 5},
    {crtc::kHorizontalBlankEnd, "display skew", 5, 2},
    {crtc::kHorizontalBlankEnd, "light pen access off", 7, 1},
    {crtc::kHorizontalRetraceEnd, "horizontal retrace end", 0, 5},
    {crtc::kHorizontalRetraceEnd, "retrace skew", 5, 2},
    {crtc::kHorizontalRetraceEnd, "horizontal blank end bit 5", 7, 1},
    {crtc::kOverflow, "vertical total bit 8", 0, 1},
    {crtc::kOverflow, "vertical display end bit 8", 1, 1},
    {crtc::kOverflow, "vertical retrace start bit 8", 2, 1},
    {crtc::kOverflow, "vertical blank start bit 8", 3, 1},
    {crtc::kOverflow, "line compare bit 8", 4, 1},
    {crtc::kOverflow, "vertical total bit 9", 5, 1},
    {crtc::kOverflow, "vertical display end bit 9", 6, 1},
    {crtc::kOverflow, "vertical retrace start bit 9", 7, 1},
    {crtc::kPresetRowScan, "preset row scan", 0, 5},
    {crtc::kPresetRowScan, "byte panning", 5, 2},
    {crtc::kMaximumScanLine, "maximum scan line", 0, 5},
    {crtc::kMaximumScanLine, "vertical blank start bit 9", 5, 1},
    {crtc::kMaximumScanLine, "line compare bit 9", 6, 1},
    {crtc::kMaximumScanLine, "double scan", 7, 1},
    {crtc::kCursorStart, "cursor start", 0, 5},
    {crtc::kCursorStart, "cursor off", 5, 1},
    {crtc::kCursorEnd, "cursor end", 0, 5},
    {crtc::kCursorEnd, "cursor skew", 5, 2},
    {crtc::kVerticalRetraceEnd, "vertical retrace end", 0, 4},
    {crtc::kVerticalRetraceEnd, "vertical interrupt cleared", 4, 1},
    {crtc::kVerticalRetraceEnd, "vertical interrupt off", 5, 1},
    {crtc::kVerticalRetraceEnd, "5 refresh cycles", 6, 1},
    {crtc::kVerticalRetraceEnd, "protect", 7, 1},
    {crtc::kUnderlineLocation, "underline location", 0, 5},
    {crtc::kUnderlineLocation, "count by 4", 5, 1},
    {crtc::kUnderlineLocation, "doubleword", 6, 1},
    {crtc::kModeControl, "address bit 13 from row", 0, 1},
    {crtc::kModeControl, "address bit 14 from row", 1, 1},
    {crtc::kModeControl, "line counter / 2", 2, 1},
    {crtc::kModeControl, "count by 2", 3, 1},
    {crtc::kModeControl, "address wrap bit 15", 5, 1},
    {crtc::kModeControl, "byte mode", 6, 1},
    {crtc::kModeControl, "sync enable", 7, 1},
};

constexpr Field kGraphicsFields[] = {
    {gc::kSetReset, "set/reset", 0, 4, true},
    {gc::kEnableSetReset, "enable set/reset", 0, 4, true},
    {gc::kColorCompare, "colour compare", 0, 4, true},
    {gc::kDataRotate, "rotate count", 0, 3},
    {gc::kDataRotate, "logical function", 3, 2},
    {gc::kReadMapSelect, "read map", 0, 2},
    {gc::kGraphicsMode, "write mode", 0, 2},
    {gc::kGraphicsMode, "read mode", 3, 1},
    {gc::kGraphicsMode, "odd/even", 4, 1},
    {gc::kGraphicsMode, "shift interleave", 5, 1},
    {gc::kGraphicsMode, "256-colour shift", 6, 1},
    {gc::kMiscellaneous, "graphics", 0, 1},
    {gc::kMiscellaneous, "chain odd/even", 1, 1},
    {gc::kMiscellaneous, "memory map", 2, 2},
    {gc::kColorDontCare, "colour don't care", 0, 4, true},
};

constexpr Field kAttributeFields[] = {
    {ac::kModeControl, "graphics", 0, 1},
    {ac::kModeControl, "monochrome", 1, 1},
    {ac::kModeControl, "line graphics", 2, 1},
    {ac::kModeControl, "blink", 3, 1},
    {ac::kModeControl, "panning compatibility", 5, 1},
    {ac::kModeControl, "8-bit colour", 6, 1},
    {ac::kModeControl, "palette bits 5-4 select", 7, 1},
    {ac::kColorPlaneEnable, "colour plane enable", 0, 4, true},
    {ac::kColorPlaneEnable, "video status mux", 4, 2},
    {ac::kHorizontalPelPanning, "pel panning", 0, 4},
    {ac::kColorSelect, "colour bits 5-4", 0, 2},
    {ac::kColorSelect, "colour bits 7-6", 2, 2},
};

// The miscellaneous output has a single register, so every field uses index 0, matching
// register_reached's index for port kMiscOutputWrite.
constexpr Field kMiscFields[] = {
    {0, "colour addresses", 0, 1},
    {0, "RAM enable", 1, 1},
    {0, "clock select", 2, 2},
    {0, "odd/even page", 5, 1},
    {0, "horizontal sync negative", 6, 1},
    {0, "vertical sync negative", 7, 1},
};

// Units with no table, such as the DAC and kNone, get an empty span, so register_fields prints
// nothing for them.
std::span<const Field> fields_of(Unit unit) {
    switch (unit) {
        case Unit::kSequencer: return kSequencerFields;
        case Unit::kCrtc: return kCrtcFields;
        case Unit::kGraphics: return kGraphicsFields;
        case Unit::kAttribute: return kAttributeFields;
        case Unit::kMisc: return kMiscFields;
        default: return {};
    }
}

// Masks to the low byte and prints two uppercase hex digits with an "h" suffix; for example, 0x12C
// prints "2Ch". Four characters with the terminator fit in the buffer.
std::string hex2(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
    return text;
}

// Shifts the field down and masks it to `width` bits. A map mask of 0x0A (shift 0, width 4) prints
// "1010b", with the most significant bit first. A one-bit "chain-4" field read from 0x0E (bit 3
// set) prints "1".
std::string field_value(const Field& field, uint8_t value) {
    const unsigned bits = (value >> field.shift) & ((1u << field.width) - 1);
    if (!field.binary) return std::to_string(bits);
    std::string text;
    for (int bit = field.width - 1; bit >= 0; --bit) text += ((bits >> bit) & 1) ? '1' : '0';
    return text + "b";
}

// At an index port the byte itself names the register, so it becomes `index`, with `selects` set
// and no DAC component.
ReachedRegister index_write(Unit unit, uint8_t value) { return {unit, value, true, -1}; }

}  // namespace

// Any port outside the switch yields a default ReachedRegister with unit kNone and index -1, which
// describe_write prints as a bare port number.
ReachedRegister register_reached(uint16_t port, uint8_t value, const PortSelection& s) {
    switch (port) {
        case port::kMiscOutputWrite: return {Unit::kMisc, 0, false, -1};
        case port::kSequencerIndex: return index_write(Unit::kSequencer, value);
        case port::kSequencerData: return {Unit::kSequencer, s.sequencer, false, -1};
        case port::kCrtcIndex: return index_write(Unit::kCrtc, value);
        case port::kCrtcData: return {Unit::kCrtc, s.crtc, false, -1};
        case port::kGraphicsIndex: return index_write(Unit::kGraphics, value);
        case port::kGraphicsData: return {Unit::kGraphics, s.graphics, false, -1};
        case port::kAttributeWrite:
            // The attribute controller's single port acts by its flip-flop. In the index phase the
            // byte, masked to the index bits, selects a register. In the data phase the stored
            // index is the target, and the byte's value is not used.
            if (!s.attribute_data) return index_write(Unit::kAttribute, value & ac::kIndexMask);
            return {Unit::kAttribute, s.attribute & ac::kIndexMask, false, -1};
        // The DAC's index ports and pel mask have no real index, so they get the dac_reg
        // pseudo-indices, which lie above the entry range.
        case port::kDacPelMask: return {Unit::kDac, dac_reg::kPelMask, false, -1};
        case port::kDacReadIndex: return {Unit::kDac, dac_reg::kReadIndex, false, -1};
        case port::kDacWriteIndex: return {Unit::kDac, dac_reg::kWriteIndex, false, -1};
        // Data goes to the entry and component (0 red, 1 green, 2 blue) that the selection holds,
        // not to anything named by the byte.
        case port::kDacData: return {Unit::kDac, s.dac_entry, false, s.dac_component};
        default: return {};
    }
}

// `bits` is the width of the OUT, and only 16 matters. A word sent to a data port or to the DAC
// reaches one register with its low byte, because `first.selects` is false there.
WriteReached write_reached(uint16_t port, uint16_t value, int bits, const PortSelection& selection) {
    constexpr int kWordBits = 16;
    const auto low = static_cast<uint8_t>(value);
    const ReachedRegister first = register_reached(port, low, selection);
    // A word pairs only when it goes to an index port other than the attribute controller's. For
    // example, OUT 3D4h with 120Ch selects CRTC 0Ch with the low byte and writes 12h to it at the
    // next port.
    const bool pair = bits == kWordBits && first.selects && first.unit != Unit::kAttribute;
    if (!pair) return {first, low};
    // Only the copy gets the new index, so the high byte is resolved against the register the low
    // byte just selected while the caller's selection stays as it was.
    PortSelection after = selection;
    switch (first.unit) {
        case Unit::kSequencer: after.sequencer = low; break;
        case Unit::kCrtc: after.crtc = low; break;
        case Unit::kGraphics: after.graphics = low; break;
        default: return {first, low};
    }
    const auto high = static_cast<uint8_t>(value >> 8);
    return {register_reached(static_cast<uint16_t>(port + 1), high, after), high};
}

std::string_view unit_name(Unit unit) {
    switch (unit) {
        case Unit::kMisc: return "MISC";
        case Unit::kSequencer: return "SEQ";
        case Unit::kCrtc: return "CRTC";
        case Unit::kGraphics: return "GC";
        case Unit::kAttribute: return "AC";
        case Unit::kDac: return "DAC";
        default: return "";
    }
}

// Misc counts as one register. The DAC counts its palette entries, so its pseudo-indices fall
// outside this count.
int register_count(Unit unit) {
    switch (unit) {
        case Unit::kMisc: return 1;
        case Unit::kSequencer: return seq::kCount;
        case Unit::kCrtc: return crtc::kCount;
        case Unit::kGraphics: return gc::kCount;
        case Unit::kAttribute: return ac::kCount;
        case Unit::kDac: return Dac::kEntries;
        default: return 0;
    }
}

// An index out of range for its unit gives an empty string, which register_label then shows as
// "(none)".
std::string register_name(Unit unit, int index) {
    switch (unit) {
        case Unit::kMisc: return index == 0 ? "output" : "";
        case Unit::kSequencer: return index >= 0 && index < seq::kCount ? std::string(kSequencerNames[index]) : "";
        case Unit::kCrtc: return index >= 0 && index < crtc::kCount ? std::string(kCrtcNames[index]) : "";
        case Unit::kGraphics: return index >= 0 && index < gc::kCount ? std::string(kGraphicsNames[index]) : "";
        case Unit::kAttribute:
            // Indices below mode control are palette registers, printed as, for example, "palette
            // 03h".
            if (index >= 0 && index < ac::kModeControl) return "palette " + hex2(index);
            if (index >= ac::kModeControl && index < ac::kCount)
                return std::string(kAttributeNames[index - ac::kModeControl]);
            return "";
        case Unit::kDac:
            // The pseudo-indices are matched first. They lie above the entry range, so they could
            // never pass the entry check below.
            if (index == dac_reg::kPelMask) return "pel mask";
            if (index == dac_reg::kReadIndex) return "read index";
            if (index == dac_reg::kWriteIndex) return "write index";
            return index >= 0 && index < Dac::kEntries ? "entry " + hex2(index) : "";
        default: return "";
    }
}

std::string register_label(Unit unit, int index) {
    std::string label(unit_name(unit));
    // Misc has no index worth showing: the result is always "MISC output".
    if (unit == Unit::kMisc) return label.append(" output");
    // The attribute palette's name holds its index already.
    const bool numbered = unit == Unit::kSequencer || unit == Unit::kCrtc || unit == Unit::kGraphics ||
                          (unit == Unit::kAttribute && index >= ac::kModeControl);
    // DAC entries are not numbered here, because their name already carries the hex number, as in
    // "DAC entry 2Ah". For a selecting write, "AC palette 05h" likewise becomes "AC index ->
    // palette 05h" in describe_write.
    if (numbered) label.append(" ").append(hex2(index));
    const std::string name = register_name(unit, index);
    label.append(" ").append(name.empty() ? std::string_view("(none)") : std::string_view(name));
    return label;
}

std::string describe_write(uint16_t port, const ReachedRegister& reached) {
    // A port that reaches nothing prints as three hex digits, for example "port 3DBh". Sixteen
    // bytes is enough even for a full 16-bit port number.
    if (reached.unit == Unit::kNone) {
        char text[16];
        std::snprintf(text, sizeof text, "port %03Xh", port);
        return text;
    }
    if (reached.selects) {
        const std::string label = register_label(reached.unit, reached.index);
        // "CRTC 0Ch start address high" becomes "CRTC index -> 0Ch start address high".
        const size_t unit_length = unit_name(reached.unit).size();
        std::string text(unit_name(reached.unit));
        // append(label, pos) copies the label from just past the unit name and its space onward,
        // so the unit is not printed twice.
        return text.append(" index -> ").append(label, unit_length + 1);
    }
    // A DAC data write names the entry and component, for example "DAC 2Ah green". The DAC's index
    // ports and pel mask carry component -1, so they fall through to their labels, as in "DAC pel
    // mask".
    if (reached.unit == Unit::kDac && reached.component >= 0 && reached.component < 3)
        return std::string("DAC ").append(hex2(reached.index)).append(" ").append(kComponentNames[reached.component]);
    return register_label(reached.unit, reached.index);
}

std::string register_fields(Unit unit, int index, uint8_t value) {
    std::string text;
    // Collects every field whose index matches, separated by ", ". A register with no fields
    // listed, such as CRTC horizontal total, ends up with an empty string.
    for (const Field& field : fields_of(unit)) {
        if (field.index != index) continue;
        if (!text.empty()) text += ", ";
        text.append(field.name).append(" ").append(field_value(field, value));
    }
    // Palette registers have no Field entries, so `text` is still empty and is replaced with the
    // colour the entry holds under kPaletteMask.
    if (unit == Unit::kAttribute && index >= 0 && index < ac::kModeControl)
        text = "colour " + std::to_string(value & ac::kPaletteMask);
    return text;
}

}  // namespace emu
