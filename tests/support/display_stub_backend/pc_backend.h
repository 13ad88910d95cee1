// An empty platform backend for checking that display/ compiles freestanding
// (the DOS build's flags) without the real DOS backend:
//   clang++ -std=c++20 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti \
//     -nostdinc++ -fsyntax-only -I. -Itests/support/display_stub_backend display/*.cpp
#pragma once

inline void pc_out8(uint16_t, uint8_t) {}
inline void pc_out16(uint16_t, uint16_t) {}
inline uint8_t pc_in8(uint16_t) { return 0; }
inline uint16_t pc_in16(uint16_t) { return 0; }
inline uint8_t pc_in8_until(uint16_t, uint8_t, uint8_t value) { return value; }
inline uint8_t pc_vram_read8(uint16_t) { return 0; }
inline void pc_vram_write8(uint16_t, uint8_t) {}
inline uint16_t pc_vram_read16(uint16_t) { return 0; }
inline void pc_vram_write16(uint16_t, uint16_t) {}
inline void pc_vram_fill16(uint16_t, uint16_t, uint16_t) {}
inline void pc_vram_copy_in(uint16_t, const uint8_t*, uint16_t) {}
inline void pc_vram_copy_in_rows(uint16_t, const uint8_t*, uint16_t, uint16_t, uint16_t) {}
inline void pc_vram_copy_out(uint8_t*, uint16_t, uint16_t) {}
inline void pc_bios_set_mode(uint8_t) {}
inline bool pc_bios_key_waiting() { return false; }
inline void pc_interrupts_off() {}
inline void pc_interrupts_on() {}
inline void pc_busy_loop(uint16_t) {}
inline int pc_atexit(void (*)()) { return 0; }
inline void* pc_alloc(uint16_t) { return nullptr; }
inline void pc_write_stdout(const char*, uint16_t) {}
inline void pc_write_stderr(const char*, uint16_t) {}
inline void pc_pause_ms(uint16_t) {}
[[noreturn]] inline void pc_abort(uint8_t) { __builtin_trap(); }
