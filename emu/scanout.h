// Scan-out: turns video memory into emu::Frame one scan line at a time, as
// the CRT controller and attribute controller fetch and shift it.
//
// Each displayed line shows the registers and memory as they were when the
// beam started it (so a register written during line n shows from line
// n + 1); the line drawer (emu/line_drawer.h) has it drawn then or later, in
// a run of lines, as long as nothing it shows has changed since. What the
// scan-out keeps from one run to the next it checks by versions: the register
// units' for the line setup, the DAC's for the palette, video memory's block
// stamps for the lines it holds. Emulated, per line:
// - the start address, latched at the start of vertical retrace for the next
//   frame;
// - the row-scan counter: each row is shown on maximum scan line (09h bits
//   0-4) + 1 lines, each doubled when 09h bit 7 is set; at the end of a row
//   the row's address counter advances by twice the offset register (13h);
//   the counter becomes a memory address as is in byte mode, shifted left by
//   one in word mode (bit 13 or 15 into bit 0) and by two in doubleword mode;
// - line compare (18h, 07h bit 4, 09h bit 6) checked on every line: the line
//   equal to it is shown normally, the next one restarts at address 0 with
//   the row-scan counter reset;
// - horizontal pel panning (attribute 13h) taken per line, and not applied
//   below the split while attribute 10h bit 5 is set (until the next frame);
// - byte, word and doubleword addressing with the 64 KB wrap;
// - 8-bit colour (attribute 10h bit 6): four pixels per character clock,
//   one from each plane, each two dots wide;
// - the DAC as it is when each line is drawn (palettes deduplicated per frame);
// - text (attribute 10h bit 0 clear): per character clock the character from
//   plane 0 and its attribute from plane 1 at the memory address, the glyph
//   row from plane 2 (32 bytes a character, the row-scan counter picking the
//   row), 8 or 9 dots wide (sequencer 01h bit 0); the 9th dot is background,
//   or for characters C0h-DFh with line graphics on (attribute 10h bit 2) a
//   copy of the 8th; foreground and background colours through the attribute
//   palette (emu/attribute_controller.h); attribute bit 7 blinks the character
//   every 16 refreshes when attribute 10h bit 3 is set, else it brightens the
//   background; the cursor (CRTC 0Ah, 0Bh, 0Eh, 0Fh) fills its rows of the
//   cell in the foreground colour, blinking every 8 refreshes; pel panning of
//   text (0-7 shift 1-8 dots in 9-dot characters, 8 none) per line;
// - screen off (sequencer 01h bit 5) and palette address source 0 show black
//   (the overscan colour).
// Not emulated: 16-colour planar pictures (those lines are black), the
// character map select (the font is always the first 8 KB of plane 2), the
// underline and cursor skew, the attribute palette on the 8-bit path, the DAC
// pel mask, the preset row scan.
#pragma once

#include <cstdint>
#include <vector>

#include "emu/frame.h"

namespace emu {

struct Vga;
struct Timing;

// The CRT controller's counters within a frame: the address of the row being
// shown, the scan line within it, which copy of a doubled line, and whether
// the split was passed. The line drawer keeps them with the rest of the
// frame's state (emu/line_drawer.h); the scan-out steps them line by line.
struct RowCounters {
    uint16_t row_address = 0;
    int row_scan = 0;
    int double_phase = 0;
    bool below_split = false;
};

class ScanOut {
public:
    // Line 0 of a frame: sizes the frame from the registers now in force and
    // starts the counters at the start address latched at the last retrace.
    void begin_frame(const Vga& vga, const Timing& timing, double refresh_hz, RowCounters& rows);
    // Lines first..last of the frame, which start one after the other with
    // nothing written in between: each is drawn as the beam reaches it, from
    // the registers, memory and DAC as they are now.
    void render_lines(int first, int last, const Vga& vga, RowCounters& rows);
    // Whether `lines` lines from `first` on, the next ones to draw, may show
    // video memory at [from, from + count) (wrapping at 64 KB) with the
    // registers as they are: never for blank lines, always for text and word
    // or doubleword addressing, whose addresses are not followed here.
    bool may_show(const Vga& vga, const RowCounters& rows, int first, int lines, uint16_t from, uint32_t count) const;
    // Start of vertical retrace: the finished frame goes to the sink.
    void hand_over(Picoseconds time, uint64_t number, FrameSink& sink);
    // Start of vertical retrace: the start address is latched for the next
    // frame, and `number` refreshes are done (the blink clocks).
    void latch(const Vga& vga, uint64_t number);
    // Off: every line is fetched from memory afresh, none kept from the frame
    // before or copied from the line above (the plain scan-out, to check
    // the shortcuts against).
    void set_reuse(bool on) { reuse_ = on; }

private:
    // What the registers say about every line of a run.
    enum class LineKind : uint8_t { kBlank, kText, kBytes, kAddressed };
    struct LineSetup {
        LineKind kind = LineKind::kBlank;
        uint8_t fill = 0;  // a blank line's colour
        int pan = 0;       // pel panning as the line's mode counts it
        bool pan_stops_at_split = false;
        int line_compare = 0;
        bool double_scan = false;
        int max_scan_line = 0;
        uint16_t row_advance = 0;  // addresses from one row to the next
        int row_lines_shift = 0;   // log2 of the scan lines a row takes, or -1 when not a power of two
    };
    // The versions of the units a line setup is read from, summed: each only
    // grows, so the sum moves whenever one of them does.
    static uint64_t register_versions(const Vga& vga);
    // Read from the registers again when one of their units' versions moved.
    const LineSetup& line_setup(const Vga& vga) const;
    static LineSetup read_line_setup(const Vga& vga);
    void draw_line(int line, const LineSetup& setup, const Vga& vga, const RowCounters& rows);
    static void advance_row_scan(int line, const LineSetup& setup, RowCounters& rows);
    void fetch_line(uint8_t* out, const Vga& vga, int pan_pixels, const RowCounters& rows) const;
    void fetch_text_line(uint8_t* out, const Vga& vga, int pan, const RowCounters& rows) const;
    uint16_t take_palette(const Vga& vga);

    Frame frame_;
    uint16_t latched_start_ = 0;
    // Refreshes since power-on when this one began: the blink clocks.
    uint64_t refresh_count_ = 0;
    // What each line of the frame buffer holds, so that a line whose memory
    // has not been written since is neither fetched nor copied again (the
    // split area, the second refresh of an unchanged picture), and a row's
    // repeated scan line is copied from the line above.
    struct LineSource {
        bool valid = false;
        uint16_t address = 0;
        int pan = 0;
        uint64_t stamp = 0;  // video memory generation when the line was made
    };
    static bool holds(const LineSource& source, int pan, uint64_t newest, const RowCounters& rows) {
        return source.valid && source.address == rows.row_address && source.pan == pan && source.stamp >= newest;
    }
    std::vector<LineSource> line_sources_;
    uint64_t palette_version_ = 0;
    int palette_count_ = 0;
    bool reuse_ = true;
    mutable LineSetup setup_;
    mutable uint64_t setup_versions_ = ~0ull;
};

}  // namespace emu
