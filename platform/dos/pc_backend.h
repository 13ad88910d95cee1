// platform.h under DOS: the calls are the machine's own instructions.
//
// The program is a .COM file built by clang -m16: real-mode code that uses the
// 386's 32-bit registers, in one 64 KB segment (CS = DS = ES = SS) holding code,
// data, heap and stack. The start-up code (start.S) loads FS with A000h once and
// for good, so video memory is reached FS-relative: clang's address space 257.
// ES must stay equal to DS outside an asm statement, because the compiler's own
// string moves (inlined memcpy) write through ES; the block moves below switch
// it to A000h for the length of one `rep` instruction.
//
// The run time (runtime.cpp) holds the one exit handler, the heap, the output
// buffer of a redirected standard output and the pause.
#pragma once

#include <stdint.h>

// --- The run time, in runtime.cpp ----------------------------------------------
extern "C" {
int dos_atexit(void (*handler)());
void* dos_alloc(uint16_t bytes);
// Writes to a DOS handle in text mode (each \n goes out as CR LF), through the
// buffer when the handle is a redirected standard output.
void dos_write(uint16_t handle, const char* text, uint16_t length);
void dos_pause_ms(uint16_t milliseconds);
// Flushes standard output and ends the process (int 21h AH=4Ch).
[[noreturn]] void dos_exit(uint8_t status);
}

namespace dos {

constexpr uint16_t video_segment = 0xA000;
constexpr uint16_t bios_data_segment = 0x0040;
constexpr uint16_t bios_ticks_offset = 0x006C;  // the timer's dword in the BIOS data area
constexpr uint16_t input_status_port = 0x3DA;   // VGA input status register 1
constexpr uint8_t status_vertical_retrace = 0x08;
constexpr uint16_t stdout_handle = 1;
constexpr uint16_t stderr_handle = 2;

typedef volatile uint8_t __attribute__((address_space(257))) VideoByte;
typedef volatile uint16_t __attribute__((address_space(257))) VideoWord;

inline VideoByte* video_byte(uint16_t offset) { return (VideoByte*)(uintptr_t)offset; }
inline VideoWord* video_word(uint16_t offset) { return (VideoWord*)(uintptr_t)offset; }

// The near address of a pointer: in a .COM every object lies below 64 KB.
inline uint16_t near(const void* pointer) { return (uint16_t)(uintptr_t)pointer; }

// True when `bytes` bytes from `offset` stay inside the segment, so that one
// string instruction may move them; false when they would wrap past FFFFh.
inline bool fits_in_segment(uint16_t offset, uint32_t bytes) {
    return offset + bytes <= 0x10000u;
}

}  // namespace dos

// --- I/O ports --------------------------------------------------------------------
inline void pc_out8(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}
inline void pc_out16(uint16_t port, uint16_t value) {
    asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}
inline uint8_t pc_in8(uint16_t port) {
    uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}
inline uint16_t pc_in16(uint16_t port) {
    uint16_t value;
    asm volatile("inw %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

inline uint8_t pc_in8_until(uint16_t port, uint8_t mask, uint8_t value) {
    uint8_t read;
    do {
        read = pc_in8(port);
    } while ((read & mask) != value);
    return read;
}

// --- Video memory at A000h ---------------------------------------------------------
// A 386 faults on a word that crosses the end of the segment, so the word at
// FFFFh is split into its two bytes, the high one at offset 0, as the 16-bit
// offset wraps on the machine the show was written for.
inline uint8_t pc_vram_read8(uint16_t offset) { return *dos::video_byte(offset); }
inline void pc_vram_write8(uint16_t offset, uint8_t value) { *dos::video_byte(offset) = value; }

inline uint16_t pc_vram_read16(uint16_t offset) {
    if (offset == 0xFFFF) {
        return (uint16_t)(*dos::video_byte(0xFFFF) | (*dos::video_byte(0) << 8));
    }
    return *dos::video_word(offset);
}
inline void pc_vram_write16(uint16_t offset, uint16_t value) {
    if (offset == 0xFFFF) {
        *dos::video_byte(0xFFFF) = (uint8_t)value;
        *dos::video_byte(0) = (uint8_t)(value >> 8);
        return;
    }
    *dos::video_word(offset) = value;
}

inline void pc_vram_fill16(uint16_t offset, uint16_t value, uint16_t words) {
    if (!dos::fits_in_segment(offset, words * 2u)) {
        for (; words != 0; --words, offset = (uint16_t)(offset + 2)) pc_vram_write16(offset, value);
        return;
    }
    // rep stosw stores at ES:DI; ES is DS again before the statement ends.
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "rep stosw\n\t"
        "popw %%es"
        : "+D"(offset), "+c"(words)
        : "a"(value), [segment] "r"(dos::video_segment)
        : "memory");
}

inline void pc_vram_copy_in(uint16_t offset, const uint8_t* source, uint16_t bytes) {
    if (!dos::fits_in_segment(offset, bytes)) {
        for (; bytes >= 2; bytes = (uint16_t)(bytes - 2), offset = (uint16_t)(offset + 2), source += 2) {
            pc_vram_write16(offset, (uint16_t)(source[0] | (source[1] << 8)));
        }
        if (bytes != 0) pc_vram_write8(offset, source[0]);
        return;
    }
    // Words with rep movsw from DS:SI to ES:DI, then the odd byte with movsb.
    uint16_t si = dos::near(source);
    uint16_t words = (uint16_t)(bytes >> 1);
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "rep movsw\n\t"
        "testb $1, %b[bytes]\n\t"
        "jz 1f\n\t"
        "movsb\n"
        "1:\n\t"
        "popw %%es"
        : "+S"(si), "+D"(offset), "+c"(words)
        : [bytes] "q"(bytes), [segment] "r"(dos::video_segment)
        : "memory", "cc");
}

// A rectangle decides once whether all its rows stay inside the segment; only
// one that wraps past FFFFh goes row by row through pc_vram_copy_in. The others
// move with ES at A000h for all their rows: per row a REP MOVSW of its words,
// a MOVSB for an odd byte, and the step to the next row.
inline void pc_vram_copy_in_rows(uint16_t offset, const uint8_t* source, uint16_t row_bytes,
                                 uint16_t rows, uint16_t stride) {
    if (rows == 0) return;
    if (row_bytes == 0 || !dos::fits_in_segment(offset, (rows - 1u) * stride + row_bytes)) {
        for (; rows != 0; --rows, source += row_bytes, offset = (uint16_t)(offset + stride)) {
            pc_vram_copy_in(offset, source, row_bytes);
        }
        return;
    }
    uint16_t si = dos::near(source);
    uint16_t skip = (uint16_t)(stride - row_bytes);
    asm volatile(
        "pushw %%es\n\t"
        "pushw %[segment]\n\t"
        "popw %%es\n"
        "1:\n\t"
        "movw %[bytes], %%cx\n\t"
        "shrw $1, %%cx\n\t"
        "rep movsw\n\t"
        "jnc 2f\n\t"  // the carry is the odd byte shifted out; REP MOVSW keeps the flags
        "movsb\n"
        "2:\n\t"
        "addw %[skip], %%di\n\t"
        "decw %[rows]\n\t"
        "jnz 1b\n\t"
        "popw %%es"
        : "+&S"(si), "+&D"(offset), [rows] "+&r"(rows)
        : [bytes] "r"(row_bytes), [skip] "r"(skip), [segment] "i"(dos::video_segment)
        : "ecx", "memory", "cc");
}

namespace dos {
// Rows of two bytes (the planes of an 8-pixel-wide bitmap, the show's letters)
// are moved by a run of MOVSW / ADD DI,BP pairs, entered as many pairs before
// its end as the rectangle has rows: two instructions a row.
constexpr uint16_t unrolled_rows = 32;
constexpr uint16_t unrolled_row_bytes = 2;

// The planes that the run did not move, one at a time (out of line: rare).
[[gnu::noinline, gnu::cold]] inline void copy_in_planes_by_rows(
    uint16_t port, const PcPlaneMove* planes, uint16_t count, uint16_t offset, const uint8_t* source,
    uint16_t row_bytes, uint16_t rows, uint16_t stride) {
    for (; count != 0; --count, ++planes, source += row_bytes * rows) {
        pc_out8(port, planes->select);
        pc_vram_copy_in_rows((uint16_t)(offset + planes->offset), source, row_bytes, rows, stride);
    }
}
}  // namespace dos

// One statement for the whole move: it takes the unrolled run when the rows
// are two bytes wide and at most unrolled_rows, and each rectangle in turn as
// long as all its rows stay inside the segment (it begins at most 10000h less
// the rectangle's span); ES holds A000h throughout. It leaves in CX the
// rectangles it did not move, from the first that failed a test on, and
// copy_in_planes_by_rows moves those in order. The offset and the shape are
// memory operands that the statement reads (before its pushes move the stack)
// and leaves as they were: the compiler keeps no second copy of them for the
// rare rest.
inline void pc_vram_copy_in_planes(uint16_t port, const PcPlaneMove* planes, uint8_t count,
                                   uint16_t offset, const uint8_t* source, uint16_t row_bytes,
                                   uint16_t rows, uint16_t stride) {
    if (count == 0 || rows == 0 || row_bytes == 0) return;
    uint16_t left = count;
    uint16_t table = dos::near(planes);
    uint16_t si = dos::near(source);
    uint16_t ax, di;
    asm volatile(
        "movw %[rows], %%ax\n\t"
        "cmpw %[two], %[row_bytes]\n\t"
        "jne 9f\n\t"
        "cmpw %[unrolled], %%ax\n\t"
        "ja 9f\n\t"
        "movw %[stride], %%di\n\t"
        "movzwl %%ax, %%eax\n\t"        // rows
        "movzwl %%di, %%edi\n\t"
        "leal -2(%%edi), %%ebp\n\t"     // BP: from the end of one row to the next row
        "imull %%eax, %%edi\n\t"
        "subl %%ebp, %%edi\n\t"         // the span, (rows - 1) * stride + 2
        "cmpl $0x10000, %%edi\n\t"
        "ja 9f\n\t"
        "negw %%di\n\t"                 // the limit: 10000h - span
        "leal (%%eax,%%eax,2), %%eax\n\t"
        "negw %%ax\n\t"
        "addw $2f, %%ax\n\t"            // the entry: 3 bytes a row before the run's end
        "pushw %[offset]\n\t"           // 6(ESP): the move's offset
        "pushw %%es\n\t"
        "pushw %%di\n\t"                // 2(ESP): the limit
        "pushw %%ax\n\t"                // (ESP): the entry
        "pushw %[segment]\n\t"
        "popw %%es\n"
        "1:\n\t"
        "movw (%%bx), %%di\n\t"
        "addw 6(%%esp), %%di\n\t"
        "cmpw 2(%%esp), %%di\n\t"
        "ja 3f\n\t"
        "movb %c[select](%%bx), %%al\n\t"
        "outb %%al, %%dx\n\t"
        "jmpw *(%%esp)\n\t"
        ".rept %c[unrolled]\n\t"
        "movsw\n\t"
        "addw %%bp, %%di\n\t"
        ".endr\n"
        "2:\n\t"
        "addw %[size], %%bx\n\t"
        "loop 1b\n"
        "3:\n\t"
        "addw $4, %%sp\n\t"
        "popw %%es\n\t"
        "addw $2, %%sp\n"
        "9:"
        : "+&S"(si), "+&b"(table), "+&c"(left), "=&a"(ax), "=&D"(di), [offset] "+m"(offset),
          [rows] "+m"(rows), [row_bytes] "+m"(row_bytes), [stride] "+m"(stride)
        : "d"(port), [two] "i"(dos::unrolled_row_bytes), [segment] "i"(dos::video_segment),
          [select] "i"(__builtin_offsetof(PcPlaneMove, select)), [size] "i"(sizeof(PcPlaneMove)),
          [unrolled] "i"(dos::unrolled_rows)
        : "ebp", "memory", "cc");
    if (__builtin_expect(left != 0, 0)) {
        dos::copy_in_planes_by_rows(port, (const PcPlaneMove*)(uintptr_t)table, left, offset,
                                    (const uint8_t*)(uintptr_t)si, row_bytes, rows, stride);
    }
}

inline void pc_vram_copy_out(uint8_t* destination, uint16_t offset, uint16_t bytes) {
    if (!dos::fits_in_segment(offset, bytes)) {
        for (; bytes >= 2; bytes = (uint16_t)(bytes - 2), offset = (uint16_t)(offset + 2), destination += 2) {
            uint16_t word = pc_vram_read16(offset);
            destination[0] = (uint8_t)word;
            destination[1] = (uint8_t)(word >> 8);
        }
        if (bytes != 0) destination[0] = pc_vram_read8(offset);
        return;
    }
    // Words with rep movsw from FS:SI to ES:DI (ES = DS here), then the odd byte.
    uint16_t di = dos::near(destination);
    uint16_t words = (uint16_t)(bytes >> 1);
    asm volatile(
        "rep movsw %%fs:(%%si), %%es:(%%di)\n\t"
        "testb $1, %b[bytes]\n\t"
        "jz 1f\n\t"
        "movsb %%fs:(%%si), %%es:(%%di)\n"
        "1:"
        : "+S"(offset), "+D"(di), "+c"(words)
        : [bytes] "q"(bytes)
        : "memory", "cc");
}

// --- BIOS ---------------------------------------------------------------------------
inline void pc_bios_set_mode(uint8_t mode) {
    // int 10h, AH = 00h, AL = mode. Some BIOSes change BP and the high halves of
    // the 32-bit registers: BP is saved here, everything else is clobbered.
    uint16_t ax = mode;
    asm volatile("pushw %%bp\n\tint $0x10\n\tpopw %%bp"
                 : "+a"(ax)
                 :
                 : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

inline bool pc_bios_key_waiting() {
    // int 16h, AH = 01h: zero flag clear when a keystroke waits; the key stays.
    // The answer is the flag, not AX, which is 0 for some keys.
    uint16_t ax = 0x0100;
    bool waiting;
    asm volatile("int $0x16\n\tsetnz %1" : "+a"(ax), "=q"(waiting) : : "memory", "cc");
    return waiting;
}

inline uint16_t pc_bios_read_key() {
    // int 16h, AH = 00h: AX comes back as scan code and character. With the
    // buffer empty the BIOS waits inside the call, interrupts enabled.
    uint16_t ax = 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
    return ax;
}

inline uint32_t pc_bios_ticks() {
    // The BIOS data area's dword at 0040:006Ch, which the timer interrupt
    // counts up: one 32-bit load, which no interrupt can split. ES is DS again
    // before the statement ends.
    uint32_t ticks;
    asm volatile(
        "pushw %%es\n\t"
        "movw %[segment], %%es\n\t"
        "movl %%es:%c[offset], %[ticks]\n\t"
        "popw %%es"
        : [ticks] "=r"(ticks)
        : [segment] "r"(dos::bios_data_segment), [offset] "i"(dos::bios_ticks_offset)
        : "memory");
    return ticks;
}

// --- Display timing -----------------------------------------------------------------
inline void pc_wait_vertical_retrace() {
    pc_in8_until(dos::input_status_port, dos::status_vertical_retrace, 0);
    pc_in8_until(dos::input_status_port, dos::status_vertical_retrace, dos::status_vertical_retrace);
}

// --- Processor ----------------------------------------------------------------------
inline void pc_interrupts_off() { asm volatile("cli" : : : "memory"); }
inline void pc_interrupts_on() { asm volatile("sti" : : : "memory"); }

inline void pc_busy_loop(uint16_t count) {
    // A register counts from 0 up to `count`, one step per pass; nothing else.
    uint16_t counter = 0;
    asm volatile(
        "jmp 2f\n"
        "1:\n\t"
        "incw %0\n"
        "2:\n\t"
        "cmpw %1, %0\n\t"
        "jne 1b"
        : "+r"(counter)
        : "r"(count)
        : "cc");
}

// --- Run time -------------------------------------------------------------------------
inline int pc_atexit(void (*handler)()) { return dos_atexit(handler); }
inline void* pc_alloc(uint16_t bytes) { return dos_alloc(bytes); }
inline void pc_write_stdout(const char* text, uint16_t length) {
    dos_write(dos::stdout_handle, text, length);
}
inline void pc_write_stderr(const char* text, uint16_t length) {
    dos_write(dos::stderr_handle, text, length);
}
inline void pc_pause_ms(uint16_t milliseconds) { dos_pause_ms(milliseconds); }
[[noreturn]] inline void pc_abort(uint8_t status) { dos_exit(status); }
