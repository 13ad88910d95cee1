// An emulated PC, as much of it as a VGA demo touches: the VGA adapter (register
// units, 256 KB of planar memory, display timing, scan-out), the BIOS services
// used (int 10h mode set for modes 13h and 03h and the teletype under the DOS
// console, int 16h keystroke check and read, the tick count), a keyboard
// buffer, and a virtual clock.
//
// Not emulated: a processor. The program runs natively and reaches the machine
// through platform/platform.h; each access costs virtual time according to the
// machine profile (emu/profile.h), and the backend charges the program's own
// instructions beside it, so polling loops see the beam move.
//
// The machine is a façade over units that each do one job (see machine.cpp).
// State lives in the instance: tests create fresh machines; the platform backend
// binds to one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "emu/clock.h"
#include "emu/frame.h"
#include "emu/line_hook.h"
#include "emu/profile.h"
#include "emu/register_names.h"

namespace emu {

// One OUT instruction as the program issued it, with what the program could
// have known of the machine at that moment: whether the beam was in a
// blanking interval or in vertical retrace, and whether interrupts were masked.
struct PortWrite {
    Picoseconds time;
    uint16_t port;
    uint16_t value;
    uint8_t bits;              // 8 or 16
    uint8_t input_status;      // what port 3DAh would have read: bit 0 blanking, bit 3 vertical retrace
    bool interrupts_enabled;   // the processor's interrupt flag
};

// One write of the program to video memory: a byte, a word, or a run of them
// (a fill or a block move) from `offset` on, reaching the planes enabled in the
// sequencer's map mask.
struct VramWrite {
    Picoseconds time;
    size_t port_writes;  // port writes traced before it: its place among them
    uint16_t offset;
    uint32_t bytes;      // a fill of the whole window is 65536
    uint8_t map_mask;
};

namespace bios {
inline constexpr uint8_t kVideoInterrupt = 0x10;
inline constexpr uint8_t kSetMode = 0x00;  // AH
inline constexpr uint8_t kKeyboardInterrupt = 0x16;
inline constexpr uint8_t kKeyWaiting = 0x01;  // AH
inline constexpr uint8_t kReadKey = 0x00;     // AH
}  // namespace bios

// One BIOS service call as the program made it: int 10h AH=00h (mode set,
// `value` the mode), int 16h AH=01h (keystroke check) or AH=00h (keystroke read).
struct BiosCall {
    Picoseconds time;  // when the program issued it
    uint8_t interrupt;
    uint8_t function;  // AH
    uint8_t value;     // AL
};

// Receives every port write and video-memory write as the program makes it,
// each before it takes effect (so the machine still shows the registers the
// write reaches): a trace of a whole run, which the lists above would not hold.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void on_port_write(const PortWrite& write) = 0;
    virtual void on_vram_write(const VramWrite& write) = 0;
};

// Where the beam is at a time: `frame` counts the refreshes the beam began
// since power-on (the first is 0), `line` 0 is the frame's first displayed
// scan line and `dot` 0 the line's first displayed dot. The blanking and the
// retrace come after the display on both counts: lines from the vertical
// display end on, dots from the horizontal display end on; never negative.
struct BeamPlace {
    uint64_t frame;
    int line;
    int dot;
};

// The whole raster of a refresh in dots and lines, as the timing in force
// makes it: the displayed area is [0, display_dots) x [0, display_lines), the
// blanking and retrace the dots to its right (to line_dots) and the lines
// below it (to total_lines), as BeamPlace counts them.
struct Raster {
    int display_dots = 0;
    int display_lines = 0;
    int line_dots = 0;
    int total_lines = 0;
};

class Machine {
public:
    explicit Machine(const Profile& profile = default_profile());
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // --- The processor's side: what platform/platform.h calls -----------------
    // Each access costs what the hardware takes: an IN or OUT the bus's delay,
    // a string instruction (fill, block move) one instruction per word or byte
    // it moves, a BIOS call the BIOS's code. The program's own instructions
    // are charged by the caller (platform/emu/), through the three calls below.

    // Instructions that set up the next access (MOV DX, MOV AL before an OUT):
    // charged with it, so an access whose set-up began before the stop time
    // is done, and the polls of a status loop are as long as one pass of it.
    void set_up_access(int instructions) { clock_.set_up(clock_.instructions(instructions)); }
    // Instructions on their own: begun only before the stop time, as an access.
    void execute(int instructions);
    // Instructions that follow the access before (the code around a block
    // move, a counted loop's counts): charged at once, never stopped.
    void execute_after(int instructions);

    void out8(uint16_t port, uint8_t value);
    void out16(uint16_t port, uint16_t value);  // low byte to port, high to port + 1
    uint8_t in8(uint16_t port);
    uint16_t in16(uint16_t port);
    // Reads `port` until the bits in `mask` equal `value` and returns the last
    // byte read: the program's polling loop, of `loop_instructions` besides
    // the IN a pass, each read costed and seen at the time it would be. On
    // input status 1 the reads in between are skipped.
    uint8_t in8_until(uint16_t port, uint8_t mask, uint8_t value, int loop_instructions = 0);

    uint8_t vram_read8(uint16_t offset);
    void vram_write8(uint16_t offset, uint8_t value);
    uint16_t vram_read16(uint16_t offset);
    void vram_write16(uint16_t offset, uint16_t value);
    void vram_fill16(uint16_t offset, uint16_t value, uint16_t words);
    void vram_copy_in(uint16_t offset, const uint8_t* source, uint16_t bytes);
    // `rows` block moves of `row_bytes` each `stride` apart, each followed by
    // `row_instructions` of the program's code.
    void vram_copy_in_rows(uint16_t offset, const uint8_t* source, uint16_t row_bytes, uint16_t rows,
                           uint16_t stride, int row_instructions = 0);
    void vram_copy_out(uint8_t* destination, uint16_t offset, uint16_t bytes);

    void bios_set_mode(uint8_t mode);   // int 10h AH=00h: modes 13h and 03h
    bool bios_key_waiting();            // int 16h AH=01h: the key stays in the buffer
    // int 16h AH=00h: takes the oldest key that has arrived (scan code << 8 |
    // character). With none there the BIOS waits: virtual time passes, the
    // beam and the frames go on, until a key arrives (pressed for a later
    // moment, or by the frame sink meanwhile) or the run stops (MachineStopped).
    uint16_t bios_read_key();
    void set_interrupts_enabled(bool enabled);
    bool interrupts_enabled() const;
    void pause(Picoseconds duration);   // the run time's delay
    // Bytes written to the DOS console (standard output and error): through
    // the BIOS teletype onto the text screen; dropped in a graphics mode. Each
    // character costs a BIOS call's time, but the write never stops the machine:
    // what a program prints after a stop still reaches the screen's memory.
    void console_write(const char* text, size_t length);

    // --- The host's side --------------------------------------------------------
    Picoseconds now() const { return clock_.now(); }
    const Profile& profile() const;
    // Another processor from the next access on, as a turbo switch would: what
    // was done keeps the time it cost; the beam and the keyboard go on as they were.
    void set_profile(const Profile& profile);
    void advance(Picoseconds duration);          // let virtual time pass

    void press_key(uint16_t scan_and_ascii);     // into the BIOS keyboard buffer
    void press_key_at(Picoseconds time, uint16_t scan_and_ascii);
    int keys_waiting() const;
    uint16_t read_key();                         // int 16h AH=00h: removes it (host/tests only)
    uint32_t bios_ticks() const;                 // 0040:006Ch now (emu/bios_timer.h)

    void stop_at(Picoseconds time);              // accesses at or after it throw MachineStopped
    void request_stop();                         // the next access throws MachineStopped
    bool stop_requested() const;

    void set_frame_sink(FrameSink* sink);        // null: frames are not produced
    // On (the default), the scan-out draws the lines the beam crossed with
    // nothing written in between in one run, keeps a line whose memory did
    // not change since the frame before and copies a repeated scan line from
    // the line above. Off, every displayed line is a beam event of its own
    // and fetched from memory afresh: the plain scan-out, which must give the
    // same pictures.
    void set_scanout_shortcuts(bool on);
    uint64_t frames_completed() const;

    // Port-write trace, off until enabled; with it the BIOS calls.
    void set_trace(bool enabled);
    const std::vector<PortWrite>& trace() const;
    const std::vector<BiosCall>& bios_calls() const;
    // Video-memory write trace, off until enabled: apart from the port trace,
    // since a whole show draws millions of runs.
    void set_vram_trace(bool enabled);
    const std::vector<VramWrite>& vram_trace() const;
    void clear_trace();  // the traces and the BIOS calls
    // Every port and video-memory write also goes to each sink added (in the
    // order added), whether or not the traces above are on.
    void add_trace_sink(TraceSink* sink);
    void remove_trace_sink(TraceSink* sink);
    // Called as the beam finishes each scan line (null: none, the default).
    // The hook may block (a paused inspector): the program waits with it.
    // While a hook is set every line start is a beam event, which costs time.
    void set_line_hook(LineHook* hook);

    // --- Inspection, for tests and tools (no side effects, no cost) ------------
    uint8_t plane_byte(int plane, uint16_t offset) const;
    void set_plane_byte(int plane, uint16_t offset, uint8_t value);
    uint8_t misc_output() const;
    uint8_t sequencer_reg(uint8_t index) const;
    uint8_t crtc_reg(uint8_t index) const;
    uint8_t graphics_reg(uint8_t index) const;
    uint8_t attribute_reg(uint8_t index) const;
    // Data register `index` of `unit` (MISC: its one register); 0 for none.
    uint8_t register_value(Unit unit, int index) const;
    uint8_t dac_component(uint8_t entry, int component) const;  // 0 red, 1 green, 2 blue
    uint8_t bios_mode() const;                   // last mode set through int 10h
    int cursor_row() const;                      // the BIOS cursor, page 0
    int cursor_column() const;
    uint16_t start_address() const;              // CRTC 0Ch:0Dh
    uint16_t line_compare() const;               // 10 bits from 18h, 07h bit 4, 09h bit 6
    double refresh_hz() const;                   // from the registers now in force
    int scan_line() const;                       // beam position, 0 at the first displayed line
    bool in_vertical_retrace() const;
    uint8_t input_status() const;                // what port 3DAh would read now
    // The beam at `time` (now or a little later), with the timing now in force.
    BeamPlace beam_place(Picoseconds time) const;
    // The registers the data ports reach now.
    PortSelection port_selection() const;
    // The raster of the timing now in force.
    Raster raster() const;

private:
    struct Impl;
    // The clock here: what the program calls most (the set-up of an access)
    // charges it without a call into the machine.
    VirtualClock clock_;
    Impl* impl_;
};

}  // namespace emu
