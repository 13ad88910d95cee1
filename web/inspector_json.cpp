/*
 * Serialises a snapshot of the emulated video adapter as JSON text for the web inspector: the
 * refresh on screen and the beam, raster timing, decoded picture and access fields, every unit's
 * registers with named fields, and the whole DAC. A small Json writer builds the text by appending
 * and tracks only whether a comma is due, so callers must open and close brackets in matching
 * order themselves. Decoders replays the machine's timing registers into the units' own classes,
 * so timing and addresses come from the adapter's own decoding. Alongside, events_json and
 * event_table summarise one refresh's logged events, and copy_video_memory flattens the four
 * planes.
 */
#include "inspector_json.h"

#include <cstdio>
#include <string_view>
#include <type_traits>

#include "emu/attribute_controller.h"
#include "emu/crtc.h"
#include "emu/display_timing.h"
#include "emu/graphics_controller.h"
#include "emu/misc_output.h"
#include "emu/register_names.h"
#include "emu/sequencer.h"

namespace web {
namespace {

constexpr int kPlanes = 4;
// Addresses in each plane; with four planes copy_video_memory fills 262,144 bytes.
constexpr int kAddresses = 65536;
constexpr int kDacEntries = 256;
constexpr int kComponents = 3;
constexpr uint8_t kPresetRowMask = 0x1F;   // CRTC 08h bits 0-4
constexpr int kBytePanShift = 5;           // CRTC 08h bits 5-6
constexpr uint8_t kBytePanMask = 0x03;
constexpr uint8_t kPelPanMask = 0x0F;      // AC 13h bits 0-3
constexpr uint8_t kWriteModeMask = 0x03;   // GC 05h bits 0-1
constexpr uint8_t kReadMode = 0x08;        // GC 05h bit 3
constexpr uint8_t kShift256 = 0x40;        // GC 05h bit 6
constexpr uint8_t kReadMapMask = 0x03;     // GC 04h bits 0-1
constexpr uint8_t kOddEvenOff = 0x04;      // sequencer 04h bit 2
// In 256-colour graphics the raster's "pixels" uses this instead of char_dots, so 80 character
// clocks give 320 pixels.
constexpr int kPixelsPerCharEightBit = 4;  // 256-colour modes: four pixels a character clock

// A JSON object or array written as text, member by member.
class Json {
public:
    // The comma goes before the bracket because a container may itself be a member of a list;
    // resetting first_ keeps its first member comma-free.
    Json& open(char bracket) {
        comma();
        text_ += bracket;
        first_ = true;
        return *this;
    }
    // Clearing first_ makes whatever follows the closed container at the outer level get a comma.
    Json& close(char bracket) {
        text_ += bracket;
        first_ = false;
        return *this;
    }
    Json& key(std::string_view name) {
        comma();
        string(name);
        text_ += ':';
        first_ = true;  // the value follows without a comma
        return *this;
    }
    // %.17g gives enough significant digits for the double to read back unchanged.
    Json& value(double number) {
        comma();
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", number);
        text_ += digits;
        return *this;
    }
    Json& value(std::string_view words) {
        comma();
        string(words);
        return *this;
    }
    Json& value(bool flag) {
        comma();
        text_ += flag ? "true" : "false";
        return *this;
    }
    // Bool is tested first because it also converts to double; anything convertible to string_view
    // (const char*, std::string) is quoted; every other type, uint8_t and size_t included, is
    // written as a number, so register values never come out as characters.
    template <typename T>
    Json& member(std::string_view name, T v) {
        key(name);
        if constexpr (std::is_same_v<T, bool>) {
            return value(v);
        } else if constexpr (std::is_convertible_v<T, std::string_view>) {
            return value(std::string_view(v));
        } else {
            return value(static_cast<double>(v));
        }
    }
    // Meant as the writer's last call; the text is moved out, not copied.
    std::string take() { return std::move(text_); }

private:
    void comma() {
        if (!first_) text_ += ',';
        first_ = false;
    }
    // Only quote and backslash are escaped; bytes below 20h are dropped rather than escaped.
    void string(std::string_view words) {
        text_ += '"';
        for (char c : words) {
            if (c == '"' || c == '\\') text_ += '\\';
            if (static_cast<unsigned char>(c) < 0x20) continue;  // the names have no control characters
            text_ += c;
        }
        text_ += '"';
    }

    std::string text_;
    // Starts true so the outermost open adds no comma.
    bool first_ = true;
};

// The machine's timing registers in the units' own classes, which decode them
// as the adapter does.
struct Decoders {
    emu::MiscOutput misc;
    emu::Sequencer sequencer;
    emu::Crtc crtc;

    // Copies every sequencer and CRTC register and the miscellaneous output into fresh decoders,
    // leaving the machine untouched.
    explicit Decoders(const emu::Machine& m) {
        misc.write(m.misc_output());
        for (uint8_t i = 0; i < emu::seq::kCount; ++i) sequencer.set_reg(i, m.sequencer_reg(i));
        for (uint8_t i = 0; i < emu::crtc::kCount; ++i) crtc.set_reg(i, m.crtc_reg(i));
    }
};

// Doubleword mode wins when it and byte mode are both set.
const char* address_mode(const emu::Crtc& crtc) {
    if (crtc.doubleword_mode()) return "doubleword";
    return crtc.byte_mode() ? "byte" : "word";
}

// The refresh is the one on screen, while the beam is placed at the machine's current time, so the
// two can describe different moments.
void refresh_and_beam(Json& json, const emu::Machine& m, const ShownRefresh& shown) {
    json.key("refresh").open('{');
    json.member("number", shown.number);
    json.member("seconds", static_cast<double>(shown.time) / emu::kPicosecondsPerSecond);
    json.member("hz", m.refresh_hz());
    json.close('}');
    const emu::BeamPlace beam = m.beam_place(m.now());
    json.key("beam").open('{');
    json.member("seconds", static_cast<double>(m.now()) / emu::kPicosecondsPerSecond);
    json.member("frame", beam.frame);
    json.member("line", beam.line);
    json.member("dot", beam.dot);
    json.member("vertical_retrace", m.in_vertical_retrace());
    json.member("input_status", m.input_status());
    json.close('}');
}

// The whole raster, blanking included, in dots and lines from the first
// displayed one: where the event view plots each write.
void raster(Json& json, const emu::Timing& t, bool eight_bit) {
    json.key("raster").open('{');
    json.member("line_dots", t.line_dots());
    json.member("total_lines", t.total_lines);
    json.member("display_dots", t.display_chars * t.char_dots);
    json.member("display_lines", t.display_lines);
    json.member("blank_from", t.blank_from);
    json.member("blank_to", t.blank_to);
    json.member("blank_carry", t.blank_carry);
    json.member("vretrace_start", t.vretrace_start);
    json.member("vretrace_end", t.vretrace_end);
    // The same as display_dots except in 256-colour graphics, where each character clock gives
    // four pixels.
    json.member("pixels", eight_bit ? t.display_chars * kPixelsPerCharEightBit : t.display_chars * t.char_dots);
    json.close('}');
}

int bit(uint8_t value, uint8_t mask) { return (value & mask) ? 1 : 0; }

// The fields that shape the picture and the processor's access, decoded.
void decoded(Json& json, const emu::Machine& m, const Decoders& d, const emu::Timing& t) {
    using namespace emu;
    const uint8_t ac_mode = m.attribute_reg(ac::kModeControl);
    const uint8_t preset = m.crtc_reg(crtc::kPresetRowScan);
    const uint8_t gc_mode = m.graphics_reg(gc::kGraphicsMode);
    const uint8_t memory_mode = m.sequencer_reg(seq::kMemoryMode);
    const uint8_t clocking = m.sequencer_reg(seq::kClockingMode);
    json.key("decoded").open('{');
    json.member("start_address", d.crtc.start_address());
    json.member("offset", m.crtc_reg(crtc::kOffset));
    // Twice the offset register, the amount the row start advances: an offset of 40 gives 80.
    json.member("row_advance", 2 * m.crtc_reg(crtc::kOffset));
    json.member("address_mode", address_mode(d.crtc));
    json.member("line_compare", d.crtc.line_compare());
    json.member("line_compare_low", m.crtc_reg(crtc::kLineCompare));
    // The line compare value spans three registers: its low eight bits here, bit 8 in the overflow
    // register and bit 9 in the maximum scan line register; line_compare above is the combined
    // value.
    json.member("line_compare_bit8", bit(m.crtc_reg(crtc::kOverflow), crtc::kOverflowLineCompare8));
    json.member("line_compare_bit9", bit(m.crtc_reg(crtc::kMaximumScanLine), crtc::kLineCompare9));
    json.member("max_scan_line", d.crtc.max_scan_line());
    json.member("double_scan", d.crtc.double_scan());
    // Lines each character row takes: a maximum scan line of 1 with double scan gives (1 + 1) * 2
    // = 4.
    json.member("row_scan_lines", (d.crtc.max_scan_line() + 1) * (d.crtc.double_scan() ? 2 : 1));
    json.member("preset_row_scan", preset & kPresetRowMask);
    // Bits 5-6 shifted down to give a byte count of 0-3.
    json.member("byte_panning", (preset >> kBytePanShift) & kBytePanMask);
    json.member("pel_panning", m.attribute_reg(ac::kHorizontalPelPanning) & kPelPanMask);
    json.member("panning_compatibility", bit(ac_mode, ac::kPanningCompatibility));
    json.member("eight_bit_colour", bit(ac_mode, ac::kEightBitColor));
    json.member("graphics", bit(ac_mode, ac::kGraphics));
    json.member("chain4", bit(memory_mode, seq::kChain4));
    json.member("odd_even_off", bit(memory_mode, kOddEvenOff));
    // One bit per plane, so only the low four bits count.
    json.member("map_mask", m.sequencer_reg(seq::kMapMask) & 0x0F);
    json.member("read_map", m.graphics_reg(gc::kReadMapSelect) & kReadMapMask);
    json.member("write_mode", gc_mode & kWriteModeMask);
    json.member("read_mode", bit(gc_mode, kReadMode));
    json.member("shift_256", bit(gc_mode, kShift256));
    json.member("dot_clock_hz", t.dot_clock_hz);
    json.member("char_dots", t.char_dots);
    json.member("dot_clock_half", bit(clocking, seq::kDotClockHalf));
    json.member("screen_off", bit(clocking, seq::kScreenOff));
    json.member("bios_mode", m.bios_mode());
    json.close('}');
}

struct UnitInfo {
    emu::Unit unit;
    const char* title;
    const char* ports;
};

// Units appear in the JSON in this order, each with the ports it is programmed through.
constexpr UnitInfo kUnits[] = {
    {emu::Unit::kMisc, "Miscellaneous output", "3C2h (read at 3CCh)"},
    {emu::Unit::kSequencer, "Sequencer", "3C4h/3C5h"},
    {emu::Unit::kCrtc, "CRT controller", "3D4h/3D5h"},
    {emu::Unit::kGraphics, "Graphics controller", "3CEh/3CFh"},
    {emu::Unit::kAttribute, "Attribute controller", "3C0h"},
};

void units(Json& json, const emu::Machine& m) {
    json.key("units").open('[');
    for (const UnitInfo& info : kUnits) {
        json.open('{');
        json.member("unit", emu::unit_name(info.unit));
        json.member("title", info.title);
        json.member("ports", info.ports);
        json.key("registers").open('[');
        // Each register's fields are decoded from the value just read, so name, value and fields
        // always agree.
        for (int index = 0; index < emu::register_count(info.unit); ++index) {
            const uint8_t v = m.register_value(info.unit, index);
            json.open('{');
            json.member("index", index);
            json.member("name", emu::register_name(info.unit, index));
            json.member("value", v);
            json.member("fields", emu::register_fields(info.unit, index, v));
            json.close('}');
        }
        // Closes the registers array, then the unit's object.
        json.close(']').close('}');
    }
    json.close(']');
}

void dac(Json& json, const emu::Machine& m) {
    json.key("dac").open('[');
    for (int entry = 0; entry < kDacEntries; ++entry) {
        // The DAC is written as one flat array of 768 numbers, entry by entry, so component c of
        // entry e sits at 3 * e + c.
        for (int c = 0; c < kComponents; ++c) json.value(static_cast<double>(m.dac_component(static_cast<uint8_t>(entry), c)));
    }
    json.close(']');
}

}  // namespace

std::string inspector_json(const emu::Machine& machine, const ShownRefresh& shown) {
    const Decoders decoders(machine);
    const emu::Timing timing = emu::timing_from_registers(decoders.misc, decoders.sequencer, decoders.crtc);
    const uint8_t ac_mode = machine.attribute_reg(emu::ac::kModeControl);
    // Both bits must be set; eight-bit colour without graphics mode counts as ordinary output
    // here.
    const bool eight_bit = (ac_mode & emu::ac::kEightBitColor) && (ac_mode & emu::ac::kGraphics);
    Json json;
    json.open('{');
    refresh_and_beam(json, machine, shown);
    raster(json, timing, eight_bit);
    decoded(json, machine, decoders, timing);
    units(json, machine);
    dac(json, machine);
    json.close('}');
    return json.take();
}

// Only the summary of the refresh's events; the events themselves go out through event_table and
// event_json.
std::string events_json(const emu::RefreshEvents& refresh) {
    Json json;
    json.open('{');
    json.member("frame", refresh.frame);
    json.key("raster").open('{');
    json.member("display_dots", refresh.raster.display_dots);
    json.member("display_lines", refresh.raster.display_lines);
    json.member("line_dots", refresh.raster.line_dots);
    json.member("total_lines", refresh.raster.total_lines);
    json.close('}');
    // The number of events kept; dropped counts those that were not kept.
    json.member("count", refresh.events.size());
    json.member("dropped", refresh.dropped);
    json.close('}');
    return json.take();
}

// Five int32 values per event, in this order: 1 for a video memory write or 0 otherwise, the unit,
// the line, the dot, and the byte count for video memory writes or 0 for all others.
std::vector<int32_t> event_table(const emu::RefreshEvents& refresh) {
    std::vector<int32_t> table;
    table.reserve(refresh.events.size() * kEventColumns);
    for (const emu::Event& event : refresh.events) {
        const bool vram = event.kind == emu::EventKind::kVram;
        table.push_back(vram ? 1 : 0);
        table.push_back(static_cast<int32_t>(event.unit()));
        table.push_back(event.line);
        table.push_back(event.dot);
        table.push_back(vram ? static_cast<int32_t>(event.bytes) : 0);
    }
    return table;
}

// The detail for one event, with its time converted from picoseconds to seconds.
std::string event_json(const emu::Event& event) {
    Json json;
    json.open('{');
    json.member("seconds", static_cast<double>(event.time) / emu::kPicosecondsPerSecond);
    json.member("line", event.line);
    json.member("dot", event.dot);
    json.member("label", emu::event_label(event));
    json.member("details", emu::event_details(event));
    json.close('}');
    return json.take();
}

// out must hold kAddresses * kPlanes bytes; the four planes' bytes for each address are kept next
// to each other, at address * 4 + plane.
void copy_video_memory(const emu::Machine& machine, uint8_t* out) {
    for (int address = 0; address < kAddresses; ++address) {
        for (int plane = 0; plane < kPlanes; ++plane)
            out[address * kPlanes + plane] = machine.plane_byte(plane, static_cast<uint16_t>(address));
    }
}

}  // namespace web
