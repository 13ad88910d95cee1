// The one door through which the display layer and the show reach the machine.
//
// Everything the program needs from a PC passes through the calls declared here:
// I/O ports, the 64 KB video window at segment A000h, the BIOS mode set, the
// keyboard buffer and tick count, the wait for a vertical retrace, the interrupt
// flag, a counted busy loop and the services of the C run time.
//
// Each backend supplies inline definitions in its own "pc_backend.h", found on
// the include path: platform/dos/ for the real DOS program (a few instructions
// per call), platform/emu/ for the host build, where the calls drive an emulated
// PC. Code above this layer never knows which one it runs on.
#pragma once

#include <stdint.h>

// --- The program -----------------------------------------------------------------
// The program's entry, defined once by the program itself. Every runner calls
// it: the DOS start-up after the static constructors, the host program, the web
// page and the tools, each on the machine it sets up. Its value is the exit
// status; the exit handler (pc_atexit) runs after it returns.
int program_main();

// --- I/O ports ---------------------------------------------------------------
// A 16-bit output writes the low byte to `port` and the high byte to `port + 1`,
// as the processor's OUT DX,AX does; VGA index/data pairs are written that way.
inline void pc_out8(uint16_t port, uint8_t value);
inline void pc_out16(uint16_t port, uint16_t value);
inline uint8_t pc_in8(uint16_t port);
inline uint16_t pc_in16(uint16_t port);
// Reads `port` in a busy loop, without a time-out, until the bits in `mask`
// equal `value`; returns the last byte read. This is how every wait on input
// status 1 polls: the loop as the processor runs it, and on the emulated PC a
// wait that goes straight to the read that ends it.
inline uint8_t pc_in8_until(uint16_t port, uint8_t mask, uint8_t value);

// --- Video memory at A000h ------------------------------------------------------
// Offsets are 16 bits and wrap at the end of the segment: a word at FFFFh is the
// bytes at FFFFh and 0000h. The block moves go in rising address order, as
// 16-bit words and at most one trailing byte, which is how the planar draws
// touch memory on the real machine.
inline uint8_t pc_vram_read8(uint16_t offset);
inline void pc_vram_write8(uint16_t offset, uint8_t value);
inline uint16_t pc_vram_read16(uint16_t offset);
inline void pc_vram_write16(uint16_t offset, uint16_t value);
inline void pc_vram_fill16(uint16_t offset, uint16_t value, uint16_t words);
inline void pc_vram_copy_in(uint16_t offset, const uint8_t* source, uint16_t bytes);
inline void pc_vram_copy_out(uint8_t* destination, uint16_t offset, uint16_t bytes);
// `rows` runs of `row_bytes` bytes, one after the other at `source`, each copied
// as pc_vram_copy_in does, the first at `offset` and each `stride` bytes below
// the one before: a rectangle of one plane.
inline void pc_vram_copy_in_rows(uint16_t offset, const uint8_t* source, uint16_t row_bytes,
                                 uint16_t rows, uint16_t stride);
// One rectangle of a pc_vram_copy_in_planes move: where it begins in video
// memory, counted from the move's offset, and the byte written to the move's
// port just before it.
struct PcPlaneMove {
    uint16_t offset;
    uint8_t select;
};
// `count` rectangles of one shape, stored one after the other at `source`:
// for each in turn, its `select` byte goes out to `port` (one OUT), then the
// rectangle is copied as pc_vram_copy_in_rows copies one, from `offset` plus
// its own offset (wrapping at 64 KB). The planes of a planar bitmap, each
// behind its own map mask.
inline void pc_vram_copy_in_planes(uint16_t port, const PcPlaneMove* planes, uint8_t count,
                                   uint16_t offset, const uint8_t* source, uint16_t row_bytes,
                                   uint16_t rows, uint16_t stride);

// --- BIOS ------------------------------------------------------------------------
// int 10h, AH = 00h: set a video mode (13h graphics, 03h text).
inline void pc_bios_set_mode(uint8_t mode);
// int 16h, AH = 01h: true when a keystroke waits in the buffer. The key stays there.
inline bool pc_bios_key_waiting();
// int 16h, AH = 00h: takes the oldest keystroke out of the buffer, waiting as
// long as it takes for one when the buffer is empty. Returns the BIOS's AX: the
// scan code in the high byte, the character in the low byte (0 for keys without
// one, such as the function and cursor keys).
inline uint16_t pc_bios_read_key();
// The BIOS tick count, the dword at 0040:006Ch: timer interrupts since midnight,
// 1193182 / 65536 = 18.2065 a second (one every 54.9254 ms), back to 0 after
// 1800B0h ticks (a day). Read in one instruction, so never half updated.
inline uint32_t pc_bios_ticks();

// --- Display timing ------------------------------------------------------------
// Polls input status 1 (port 3DAh) until bit 3 is 0, then until it is 1: lets a
// vertical retrace under way pass and returns at the start of the next one.
// Two such waits in a row are a whole frame apart.
inline void pc_wait_vertical_retrace();

// --- Processor -------------------------------------------------------------------
inline void pc_interrupts_off();  // CLI
inline void pc_interrupts_on();   // STI
// Counts a 16-bit counter up `count` times in an empty loop that the compiler
// may not remove: a delay of whatever the processor makes of it.
inline void pc_busy_loop(uint16_t count);

// --- Run time -------------------------------------------------------------------
// Registers the one handler run when the program exits; 0 on success.
inline int pc_atexit(void (*handler)());
// A block of `bytes` bytes that lives until the process ends; null when memory is out.
inline void* pc_alloc(uint16_t bytes);
// Standard output: unbuffered on a console, fully buffered when redirected.
inline void pc_write_stdout(const char* text, uint16_t length);
inline void pc_write_stderr(const char* text, uint16_t length);
inline void pc_pause_ms(uint16_t milliseconds);
// Ends the program at once with `status`, without running the exit handler.
[[noreturn]] inline void pc_abort(uint8_t status);

#include "pc_backend.h"
