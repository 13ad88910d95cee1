// platform.h on the host: every call goes to the emulated PC bound with
// pc_bind() (platform/emu/runtime.h) and to the run time kept beside it. Each
// call charges the machine the instructions the DOS build runs for it
// (platform/emu/instructions.h); the machine adds what the hardware takes.
#pragma once

#include "emu/machine.h"
#include "platform/emu/instructions.h"
#include "platform/emu/runtime.h"

inline void pc_out8(uint16_t port, uint8_t value) {
    pc_machine->set_up_access(instructions::kPortAccess);
    pc_machine->out8(port, value);
}
inline void pc_out16(uint16_t port, uint16_t value) {
    pc_machine->set_up_access(instructions::kPortAccess);
    pc_machine->out16(port, value);
}
inline uint8_t pc_in8(uint16_t port) {
    pc_machine->set_up_access(instructions::kPortAccess);
    return pc_machine->in8(port);
}
inline uint16_t pc_in16(uint16_t port) {
    pc_machine->set_up_access(instructions::kPortAccess);
    return pc_machine->in16(port);
}
inline uint8_t pc_in8_until(uint16_t port, uint8_t mask, uint8_t value) {
    return pc_machine->in8_until(port, mask, value, instructions::kPortAccess);
}

inline uint8_t pc_vram_read8(uint16_t offset) {
    pc_machine->set_up_access(instructions::kVideoAccess);
    return pc_machine->vram_read8(offset);
}
inline void pc_vram_write8(uint16_t offset, uint8_t value) {
    pc_machine->set_up_access(instructions::kVideoAccess);
    pc_machine->vram_write8(offset, value);
}
inline uint16_t pc_vram_read16(uint16_t offset) {
    pc_machine->set_up_access(instructions::kVideoAccess);
    return pc_machine->vram_read16(offset);
}
inline void pc_vram_write16(uint16_t offset, uint16_t value) {
    pc_machine->set_up_access(instructions::kVideoAccess);
    pc_machine->vram_write16(offset, value);
}
inline void pc_vram_fill16(uint16_t offset, uint16_t value, uint16_t words) {
    pc_machine->vram_fill16(offset, value, words);
    pc_machine->execute_after(instructions::kBlockMove);
}
inline void pc_vram_copy_in(uint16_t offset, const uint8_t* source, uint16_t bytes) {
    pc_machine->vram_copy_in(offset, source, bytes);
    pc_machine->execute_after(instructions::kBlockMove);
}
inline void pc_vram_copy_in_rows(uint16_t offset, const uint8_t* source, uint16_t row_bytes,
                                 uint16_t rows, uint16_t stride) {
    // Each row a block move and its step; the rectangle's own code after them.
    pc_machine->vram_copy_in_rows(offset, source, row_bytes, rows, stride, instructions::kBlockRow);
    pc_machine->execute_after(instructions::kRowsRectangle);
}
// As the DOS build moves them: rows of 2 bytes through its unrolled run while
// each plane stays inside the segment, from the first that does not (or for
// other shapes) rectangle by rectangle.
inline void pc_vram_copy_in_planes(uint16_t port, const PcPlaneMove* planes, uint8_t count,
                                   uint16_t offset, const uint8_t* source, uint16_t row_bytes,
                                   uint16_t rows, uint16_t stride) {
    pc_machine->execute(instructions::kPlaneMoveCall);
    if (rows == 0 || row_bytes == 0) return;
    const uint32_t span = (rows - 1u) * stride + row_bytes;
    bool unrolled = row_bytes == instructions::kUnrolledRowBytes && rows <= instructions::kUnrolledRows;
    for (; count != 0; --count, ++planes, source += row_bytes * rows) {
        const auto at = static_cast<uint16_t>(offset + planes->offset);
        unrolled = unrolled && at + span <= 0x10000u;
        if (!unrolled) {
            pc_out8(port, planes->select);
            pc_vram_copy_in_rows(at, source, row_bytes, rows, stride);
            continue;
        }
        pc_machine->set_up_access(instructions::kPlaneMove + instructions::kPortAccess);
        pc_machine->out8(port, planes->select);
        pc_machine->vram_copy_in_rows(at, source, row_bytes, rows, stride, instructions::kUnrolledRow);
    }
}
inline void pc_vram_copy_out(uint8_t* destination, uint16_t offset, uint16_t bytes) {
    pc_machine->vram_copy_out(destination, offset, bytes);
    pc_machine->execute_after(instructions::kBlockMove);
}

inline void pc_bios_set_mode(uint8_t mode) { pc_machine->bios_set_mode(mode); }
inline bool pc_bios_key_waiting() { return pc_machine->bios_key_waiting(); }
inline uint16_t pc_bios_read_key() { return pc_machine->bios_read_key(); }
inline uint32_t pc_bios_ticks() {
    pc_machine->execute(instructions::kBiosTicksRead);
    return pc_machine->bios_ticks();
}

// The two polls the DOS build runs, each costed as its loop.
inline void pc_wait_vertical_retrace() {
    constexpr uint16_t input_status_port = 0x3DA;
    constexpr uint8_t status_vertical_retrace = 0x08;
    pc_in8_until(input_status_port, status_vertical_retrace, 0);
    pc_in8_until(input_status_port, status_vertical_retrace, status_vertical_retrace);
}

inline void pc_interrupts_off() { pc_machine->set_interrupts_enabled(false); }
inline void pc_interrupts_on() { pc_machine->set_interrupts_enabled(true); }
inline void pc_busy_loop(uint16_t count) { emu_busy_loop(count); }

inline int pc_atexit(void (*handler)()) { return pc_runtime->register_exit_handler(handler); }
inline void* pc_alloc(uint16_t bytes) { return pc_runtime->allocate(bytes); }
inline void pc_write_stdout(const char* text, uint16_t length) { pc_runtime->write_stdout(text, length); }
inline void pc_write_stderr(const char* text, uint16_t length) { pc_runtime->write_stderr(text, length); }
inline void pc_pause_ms(uint16_t milliseconds) { pc_runtime->pause_ms(milliseconds); }
[[noreturn]] inline void pc_abort(uint8_t status) { pc_runtime->abort(status); }
