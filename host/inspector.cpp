/*
 * Draws the inspector's picture on a Canvas of fixed size. The refresh sits at the top left, with
 * the decoded fields and the DAC swatches under it and two columns of register panels to its
 * right. The lower band holds the planes view, the event view with its legend, and the details of
 * the write pointed at. inspector_picture resolves the beam's place, then calls each panel at
 * coordinates fixed by the layout constants. Panels that stack return the y below them, so the
 * next panel starts there. Nothing is kept between calls.
 */
#include "host/inspector.h"

#include <algorithm>
#include <cinttypes>
#include <string>

#include "emu/attribute_controller.h"
#include "emu/crtc.h"
#include "emu/graphics_controller.h"
#include "emu/misc_output.h"
#include "emu/register_names.h"
#include "emu/sequencer.h"
#include "host/canvas.h"
#include "host/picture.h"
#include "host/planes_view.h"

namespace host {
namespace {

constexpr int kMargin = 8;
// The refresh's place: 720x400 at most (text mode; the show's 320 pixels
// wide shown twice as wide).
constexpr int kPictureWidth = 720;
constexpr int kPictureHeight = 400;
// The first register column starts right of the picture area after a double margin; the second
// follows one column width and another double margin later.
constexpr int kRegisterColumn1 = kMargin + kPictureWidth + 2 * kMargin;
// 31 glyphs hold a register line: "%02X %-24s " is 28 characters and the value adds 2, so 30, with
// one to spare.
constexpr int kRegisterColumnWidth = 31 * kGlyphWidth;
constexpr int kRegisterColumn2 = kRegisterColumn1 + kRegisterColumnWidth + 2 * kMargin;
// Each swatch cell is 22 by 14 pixels; 32 columns make 704 pixels, and 256 entries make 8 rows,
// 112 pixels high.
constexpr int kSwatchWidth = 22;
constexpr int kSwatchHeight = 14;
constexpr int kSwatchColumns = 32;
// Below the registers: the planes view, the event view and its legend.
constexpr int kLowerTop = 728;
// Content in the lower band starts one heading line plus half a margin under kLowerTop.
constexpr int kLowerBody = kLowerTop + kGlyphHeight + kMargin / 2;
constexpr int kEventViewX = kMargin + kPlanesViewWidth + 2 * kMargin;
constexpr int kEventViewWidth = 450;
constexpr int kEventViewHeight = 449;
constexpr int kLegendX = kEventViewX + kEventViewWidth + 2 * kMargin;
// The details start one margin below the bottom of the event view.
constexpr int kDetailsTop = kLowerBody + kEventViewHeight + kMargin;

constexpr Rgb kBackground{16, 16, 24};
constexpr Rgb kText{220, 220, 220};
constexpr Rgb kHeading{255, 200, 80};
constexpr Rgb kValue{120, 220, 255};

// A unit's registers, one a line: index, name, value. Returns the y below.
int register_panel(Canvas& canvas, int x, int y, const emu::Machine& m, emu::Unit unit, const char* title) {
    canvas.text(x, y, title, kHeading);
    y += kGlyphHeight;
    for (int index = 0; index < emu::register_count(unit); ++index) {
        std::string name = emu::register_name(unit, index);
        // Names longer than 24 characters are cut, so the %-24s padding keeps every value in the
        // same column.
        name.resize(std::min<size_t>(name.size(), 24));
        // canvas.text returns the x after the text, so the value, drawn in its own colour, starts
        // right where the label ends.
        const int after = canvas.text(x, y, format("%02X %-24s ", index, name.c_str()), kText);
        canvas.text(after, y, format("%02X", m.register_value(unit, index)), kValue);
        y += kGlyphHeight;
    }
    // Half a glyph of space separates this panel from the one drawn below it.
    return y + kGlyphHeight / 2;
}

// Bit n of value as 0 or 1, for showing single flag bits.
int bit(uint8_t value, int n) { return (value >> n) & 1; }

// The fields that shape the picture, decoded, and the beam's place.
int decoded_panel(Canvas& canvas, int x, int y, const emu::Frame& frame, const emu::Machine& m,
                  const emu::BeamPlace& beam) {
    using namespace emu;
    const uint8_t overflow = m.crtc_reg(crtc::kOverflow);
    const uint8_t max_scan = m.crtc_reg(crtc::kMaximumScanLine);
    const uint8_t clocking = m.sequencer_reg(seq::kClockingMode);
    const uint8_t ac_mode = m.attribute_reg(ac::kModeControl);
    const uint8_t misc = m.misc_output();
    // The whole clock select field is compared against the 28 MHz code; any other code is labelled
    // 25.175.
    const bool clock28 = (misc & MiscOutput::kClockSelectMask) == MiscOutput::kClock28MHz;
    std::string palette = "attribute palette";
    // Attribute registers 0 to 15 are read as the palette.
    for (int i = 0; i < 16; ++i) palette += format(" %02X", m.attribute_reg(static_cast<uint8_t>(i)));
    // The offset is shown doubled as bytes a row: offset 28h shows 80 bytes. The assembled line
    // compare is shown beside its three source parts.
    const std::string lines[] = {
        format("refresh %llu at %.6f s: beam at frame %llu, line %d, dot %d",
               static_cast<unsigned long long>(frame.number), static_cast<double>(frame.time) / kPicosecondsPerSecond,
               static_cast<unsigned long long>(beam.frame), beam.line, beam.dot),
        format("start address %04Xh   offset %02Xh (%d bytes a row)   cursor %04Xh", m.start_address(),
               m.crtc_reg(crtc::kOffset), 2 * m.crtc_reg(crtc::kOffset),
               m.crtc_reg(crtc::kCursorLocationHigh) << 8 | m.crtc_reg(crtc::kCursorLocationLow)),
        format("line compare %03Xh = %d (bits 0-7 %02Xh, bit 8 %d, bit 9 %d)", m.line_compare(), m.line_compare(),
               m.crtc_reg(crtc::kLineCompare), bit(overflow, 4), bit(max_scan, 6)),
        format("maximum scan line %d   double scan %d   %d scan lines displayed", max_scan & crtc::kScanLineMask,
               bit(max_scan, 7), frame.lines),
        format("pel panning %d   panning compatibility %d   8-bit colour %d",
               m.attribute_reg(ac::kHorizontalPelPanning) & 0x0F, bit(ac_mode, 5), bit(ac_mode, 6)),
        format("chain-4 %d   map mask %d%d%d%db   read map %d   write mode %d",
               bit(m.sequencer_reg(seq::kMemoryMode), 3), bit(m.sequencer_reg(seq::kMapMask), 3),
               bit(m.sequencer_reg(seq::kMapMask), 2), bit(m.sequencer_reg(seq::kMapMask), 1),
               bit(m.sequencer_reg(seq::kMapMask), 0), m.graphics_reg(gc::kReadMapSelect) & 3,
               m.graphics_reg(gc::kGraphicsMode) & 3),
        format("clock %s MHz   %d-dot characters%s   %.3f Hz", clock28 ? "28.322" : "25.175",
               (clocking & seq::kEightDotChars) ? 8 : 9, (clocking & seq::kDotClockHalf) ? ", halved" : "",
               m.refresh_hz()),
        palette,
    };
    for (const std::string& line : lines) {
        canvas.text(x, y, line, kText);
        y += kGlyphHeight;
    }
    return y + kGlyphHeight / 2;
}

// The DAC's 256 colours, 32 a row, entry 0 at the top left.
void dac_panel(Canvas& canvas, int x, int y, const emu::Machine& m) {
    canvas.text(x, y, "DAC (32 entries a row)", kHeading);
    y += kGlyphHeight;
    for (int entry = 0; entry < 256; ++entry) {
        const auto e = static_cast<uint8_t>(entry);
        const Rgb colour{emu::dac_to_8bit(m.dac_component(e, 0)), emu::dac_to_8bit(m.dac_component(e, 1)),
                         emu::dac_to_8bit(m.dac_component(e, 2))};
        // Entry e goes to column e % 32 and row e / 32, so entry 33 sits at column 1, row 1, at
        // x+23, y+15. The one-pixel inset leaves a gap between swatches.
        canvas.fill(x + entry % kSwatchColumns * kSwatchWidth + 1, y + entry / kSwatchColumns * kSwatchHeight + 1,
                    kSwatchWidth - 2, kSwatchHeight - 2, colour);
    }
}


// The CRT controller, sequencer and miscellaneous panels stack in the first column, and graphics
// and attribute in the second; each starts where the panel above it ended.
void register_panels(Canvas& canvas, const emu::Machine& machine) {
    int right = register_panel(canvas, kRegisterColumn1, kMargin, machine, emu::Unit::kCrtc, "CRT controller (3D4h/3D5h)");
    right = register_panel(canvas, kRegisterColumn1, right, machine, emu::Unit::kSequencer, "Sequencer (3C4h/3C5h)");
    register_panel(canvas, kRegisterColumn1, right, machine, emu::Unit::kMisc, "Miscellaneous (3C2h)");
    right = register_panel(canvas, kRegisterColumn2, kMargin, machine, emu::Unit::kGraphics, "Graphics (3CEh/3CFh)");
    register_panel(canvas, kRegisterColumn2, right, machine, emu::Unit::kAttribute, "Attribute (3C0h)");
}

// The line the beam is on, marked in the margins either side of the refresh
// (a line of the displayed area only).
void beam_ticks(Canvas& canvas, const emu::Frame& frame, int shown_width, int line) {
    constexpr Rgb kBeamTick{255, 255, 255};
    constexpr int kTick = kMargin - 2;
    // Lines past the refresh's displayed lines, or below the 400-pixel picture area, get no tick.
    if (line >= frame.lines || line >= kPictureHeight) return;
    canvas.fill(1, kMargin + line, kTick, 1, kBeamTick);
    // The right tick goes just past the drawn width, which already includes the scale, so it hugs
    // the picture's right edge.
    canvas.fill(kMargin + shown_width + 1, kMargin + line, kTick, 1, kBeamTick);
}

// Returned for a missing RefreshEvents so callers can iterate without a null check; as a
// namespace-scope object, the reference stays valid.
const std::vector<emu::Event> kNoEvents;

const std::vector<emu::Event>& events_of(const emu::RefreshEvents* refresh) {
    return refresh ? refresh->events : kNoEvents;
}

// The event view with its heading, legend, the details of the write pointed
// at and the status line.
void event_panel(Canvas& canvas, const InspectorView& view, const emu::BeamPlace& beam) {
    // Without logged events, the machine's current raster sets the plot's geometry.
    const emu::Raster raster = view.events ? view.events->raster : view.machine->raster();
    const std::vector<emu::Event>& events = events_of(view.events);
    std::string heading = "Writes on the raster";
    if (view.events) {
        // The count adds the dropped writes to the ones kept, giving the refresh's total.
        heading += format(": refresh %" PRIu64 ", %zu writes", view.events->frame, events.size() + view.events->dropped);
    }
    canvas.text(kEventViewX, kLowerTop, heading, kHeading);
    // The beam's line is plotted only when the plotted refresh is the one the beam is in;
    // otherwise -1 hides it.
    const bool beam_inside = !view.events || beam.frame == view.events->frame;
    draw_event_view(canvas, inspector_event_box(raster), events_of(view.events_before), events,
                    beam_inside ? beam.line : -1, beam.dot);
    draw_event_legend(canvas, kLegendX, kLowerBody);
    int y = kDetailsTop;
    // pointed indexes the list that pointed_before selects; a null list or an index out of range
    // shows the hint instead.
    const emu::RefreshEvents* pointed_in = view.pointed_before ? view.events_before : view.events;
    if (pointed_in && view.pointed >= 0 && static_cast<size_t>(view.pointed) < pointed_in->events.size()) {
        for (const std::string& line : event_description(pointed_in->events[view.pointed], pointed_in->frame)) {
            canvas.text(kMargin, y, line, kValue);
            y += kGlyphHeight;
        }
    } else {
        canvas.text(kMargin, y, "point at a write in the raster for its details", kText);
    }
    // event_description gives two lines, so the status sits just under them at a fixed place,
    // whether or not a write is pointed at.
    canvas.text(kMargin, kDetailsTop + 2 * kGlyphHeight, view.status, kHeading);
}

}  // namespace

EventViewBox inspector_event_box(const emu::Raster& raster) {
    return EventViewBox{kEventViewX, kLowerBody, kEventViewWidth, kEventViewHeight, raster};
}

std::vector<std::string> event_description(const emu::Event& event, uint64_t frame) {
    // Event times are in picoseconds; nine decimals of seconds show them to the nanosecond.
    const double seconds = static_cast<double>(event.time) / emu::kPicosecondsPerSecond;
    return {format("%.9f s, refresh %" PRIu64 ", line %d, dot %d: %s", seconds, frame, event.line, event.dot,
                   emu::event_label(event).c_str()),
            emu::event_details(event)};
}

// The view has no events, no write pointed at and beam line -1, so the picture uses the machine's
// own beam place.
emu::RgbImage inspector_picture(const emu::Frame& frame, const emu::Machine& machine) {
    InspectorView view;
    view.frame = &frame;
    view.machine = &machine;
    return inspector_picture(view);
}

emu::RgbImage inspector_picture(const InspectorView& view) {
    const emu::Frame& frame = *view.frame;
    const emu::Machine& machine = *view.machine;
    // A beam line of -1 means the machine's own place at its current time.
    const emu::BeamPlace beam = view.beam.line >= 0 ? view.beam : machine.beam_place(machine.now());
    Canvas canvas(kInspectorWidth, kInspectorHeight, kBackground);
    // Every scan line; a 320-pixel mode shown twice as wide, as on the screen.
    const emu::RgbImage picture = frame_picture(frame, true);
    // The scale is how many times the picture fits in 720 pixels, at least 1, then capped at 2. A
    // 320-wide picture gives 2 and a 720-wide one gives 1; a zero width counts as 1, so there is
    // no division by zero.
    const int scale = std::max(1, kPictureWidth / std::max(picture.width, 1));
    canvas.image(kMargin, kMargin, picture, std::min(scale, 2));
    // Ticks are drawn only for a beam given in the view.
    if (view.beam.line >= 0) beam_ticks(canvas, frame, picture.width * std::min(scale, 2), view.beam.line);
    // The decoded panel starts under the full 400-pixel picture area, whatever the picture's real
    // height, and the DAC panel follows it.
    const int y = decoded_panel(canvas, kMargin, kMargin + kPictureHeight + kMargin, frame, machine, beam);
    dac_panel(canvas, kMargin, y, machine);
    register_panels(canvas, machine);

    canvas.text(kMargin, kLowerTop, "Video memory as the planes make it", kHeading);
    // The planes view's text lines go under its column, which has a fixed height.
    int below = kLowerBody + kPlanesColumnHeight + kMargin / 2;
    for (const std::string& line : draw_planes_view(canvas, kMargin, kLowerBody, frame, machine)) {
        canvas.text(kMargin, below, line, kText);
        below += kGlyphHeight;
    }
    event_panel(canvas, view, beam);
    return canvas.take();
}

}  // namespace host
