#include "host/inspector.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "emu/attribute_controller.h"
#include "emu/crtc.h"
#include "emu/graphics_controller.h"
#include "emu/misc_output.h"
#include "emu/register_names.h"
#include "emu/sequencer.h"
#include "emu/text_font.h"
#include "host/picture.h"

namespace host {
namespace {

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = emu::kTextFontRows;
constexpr int kMargin = 8;
// The refresh's place: 720x400 at most (text mode; the show's 320 pixels
// wide shown twice as wide).
constexpr int kPictureWidth = 720;
constexpr int kPictureHeight = 400;
constexpr int kRegisterColumn1 = kMargin + kPictureWidth + 2 * kMargin;
constexpr int kRegisterColumnWidth = 31 * kGlyphWidth;
constexpr int kRegisterColumn2 = kRegisterColumn1 + kRegisterColumnWidth + 2 * kMargin;
constexpr int kSwatchWidth = 22;
constexpr int kSwatchHeight = 14;
constexpr int kSwatchColumns = 32;

struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kBackground{16, 16, 24};
constexpr Rgb kText{220, 220, 220};
constexpr Rgb kHeading{255, 200, 80};
constexpr Rgb kValue{120, 220, 255};

class Canvas {
public:
    Canvas(int width, int height) {
        image_.width = width;
        image_.height = height;
        image_.rgb.resize(static_cast<size_t>(width) * height * 3);
        fill(0, 0, width, height, kBackground);
    }

    void fill(int x, int y, int w, int h, Rgb colour) {
        for (int row = std::max(y, 0); row < std::min(y + h, image_.height); ++row) {
            for (int column = std::max(x, 0); column < std::min(x + w, image_.width); ++column) put(column, row, colour);
        }
    }

    // One line of text at (x, y), its top left corner; returns the x after it.
    int text(int x, int y, const std::string& line, Rgb colour) {
        for (unsigned char c : line) {
            for (int row = 0; row < kGlyphHeight; ++row) {
                const uint8_t bits = emu::kTextFont[c][row];
                for (int dot = 0; dot < kGlyphWidth; ++dot) {
                    if (bits & (0x80 >> dot)) put(x + dot, y + row, colour);
                }
            }
            x += kGlyphWidth;
        }
        return x;
    }

    // `picture` with each pixel `scale_x` dots wide.
    void image(int x, int y, const emu::RgbImage& picture, int scale_x) {
        for (int row = 0; row < picture.height; ++row) {
            for (int column = 0; column < picture.width * scale_x; ++column) {
                const uint8_t* p = &picture.rgb[(static_cast<size_t>(row) * picture.width + column / scale_x) * 3];
                put(x + column, y + row, Rgb{p[0], p[1], p[2]});
            }
        }
    }

    emu::RgbImage take() { return std::move(image_); }

private:
    void put(int x, int y, Rgb colour) {
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
        uint8_t* p = &image_.rgb[(static_cast<size_t>(y) * image_.width + x) * 3];
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
    }

    emu::RgbImage image_;
};

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

uint8_t register_value(const emu::Machine& m, emu::Unit unit, int index) {
    const auto i = static_cast<uint8_t>(index);
    switch (unit) {
        case emu::Unit::kSequencer: return m.sequencer_reg(i);
        case emu::Unit::kCrtc: return m.crtc_reg(i);
        case emu::Unit::kGraphics: return m.graphics_reg(i);
        case emu::Unit::kAttribute: return m.attribute_reg(i);
        case emu::Unit::kMisc: return m.misc_output();
        default: return 0;
    }
}

// A unit's registers, one a line: index, name, value. Returns the y below.
int register_panel(Canvas& canvas, int x, int y, const emu::Machine& m, emu::Unit unit, const char* title) {
    canvas.text(x, y, title, kHeading);
    y += kGlyphHeight;
    for (int index = 0; index < emu::register_count(unit); ++index) {
        std::string name = emu::register_name(unit, index);
        name.resize(std::min<size_t>(name.size(), 24));
        const int after = canvas.text(x, y, format("%02X %-24s ", index, name.c_str()), kText);
        canvas.text(after, y, format("%02X", register_value(m, unit, index)), kValue);
        y += kGlyphHeight;
    }
    return y + kGlyphHeight / 2;
}

int bit(uint8_t value, int n) { return (value >> n) & 1; }

// The fields that shape the picture, decoded, and the beam's place.
int decoded_panel(Canvas& canvas, int x, int y, const emu::Frame& frame, const emu::Machine& m) {
    using namespace emu;
    const uint8_t overflow = m.crtc_reg(crtc::kOverflow);
    const uint8_t max_scan = m.crtc_reg(crtc::kMaximumScanLine);
    const uint8_t clocking = m.sequencer_reg(seq::kClockingMode);
    const uint8_t ac_mode = m.attribute_reg(ac::kModeControl);
    const uint8_t misc = m.misc_output();
    const BeamPlace beam = m.beam_place(m.now());
    const bool clock28 = (misc & MiscOutput::kClockSelectMask) == MiscOutput::kClock28MHz;
    std::string palette = "attribute palette";
    for (int i = 0; i < 16; ++i) palette += format(" %02X", m.attribute_reg(static_cast<uint8_t>(i)));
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
        canvas.fill(x + entry % kSwatchColumns * kSwatchWidth + 1, y + entry / kSwatchColumns * kSwatchHeight + 1,
                    kSwatchWidth - 2, kSwatchHeight - 2, colour);
    }
}

}  // namespace

emu::RgbImage inspector_picture(const emu::Frame& frame, const emu::Machine& machine) {
    Canvas canvas(kInspectorWidth, kInspectorHeight);
    // Every scan line; a 320-pixel mode shown twice as wide, as on the screen.
    const emu::RgbImage picture = frame_picture(frame, true);
    const int scale = std::max(1, kPictureWidth / std::max(picture.width, 1));
    canvas.image(kMargin, kMargin, picture, std::min(scale, 2));
    int y = decoded_panel(canvas, kMargin, kMargin + kPictureHeight + kMargin, frame, machine);
    dac_panel(canvas, kMargin, y, machine);

    int right = register_panel(canvas, kRegisterColumn1, kMargin, machine, emu::Unit::kCrtc, "CRT controller (3D4h/3D5h)");
    right = register_panel(canvas, kRegisterColumn1, right, machine, emu::Unit::kSequencer, "Sequencer (3C4h/3C5h)");
    register_panel(canvas, kRegisterColumn1, right, machine, emu::Unit::kMisc, "Miscellaneous (3C2h)");
    right = register_panel(canvas, kRegisterColumn2, kMargin, machine, emu::Unit::kGraphics, "Graphics (3CEh/3CFh)");
    register_panel(canvas, kRegisterColumn2, right, machine, emu::Unit::kAttribute, "Attribute (3C0h)");
    return canvas.take();
}

}  // namespace host
