// The VGA ports, register indices and bits the display layer uses, the indexed
// register writes, and the waits on input status register 1. Internal to
// display/.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// --- Ports ---------------------------------------------------------------------
constexpr uint16_t attribute_port = 0x3C0;        // index and data writes, by flip-flop
constexpr uint16_t attribute_read_port = 0x3C1;   // data read of the indexed register
constexpr uint16_t misc_output_port = 0x3C2;      // write
constexpr uint16_t sequencer_index_port = 0x3C4;
constexpr uint16_t sequencer_data_port = 0x3C5;
constexpr uint16_t dac_read_index_port = 0x3C7;
constexpr uint16_t dac_write_index_port = 0x3C8;
constexpr uint16_t dac_data_port = 0x3C9;
constexpr uint16_t graphics_index_port = 0x3CE;
constexpr uint16_t graphics_data_port = 0x3CF;
constexpr uint16_t crtc_index_port = 0x3D4;
constexpr uint16_t crtc_data_port = 0x3D5;
constexpr uint16_t input_status_port = 0x3DA;     // input status register 1

// --- Sequencer -------------------------------------------------------------------
constexpr uint8_t sequencer_reset = 0x00;
constexpr uint8_t sequencer_map_mask = 0x02;
constexpr uint8_t sequencer_memory_mode = 0x04;

constexpr uint8_t reset_synchronous = 0x01;       // stop the sequencer, keep memory
constexpr uint8_t reset_running = 0x03;
constexpr uint8_t memory_mode_unchained = 0x06;   // chain-4 off, odd/even off, >64 KB on
constexpr uint8_t map_mask_all_planes = 0x0F;

// --- CRT controller --------------------------------------------------------------
constexpr uint8_t crtc_overflow = 0x07;
constexpr uint8_t crtc_max_scan_line = 0x09;
constexpr uint8_t crtc_start_high = 0x0C;
constexpr uint8_t crtc_start_low = 0x0D;
constexpr uint8_t crtc_vertical_retrace_end = 0x11;
constexpr uint8_t crtc_offset = 0x13;
constexpr uint8_t crtc_line_compare = 0x18;

constexpr uint8_t retrace_end_protect = 0x80;     // 11h bit 7: registers 00h-07h locked
constexpr uint8_t overflow_line_compare_bit8 = 0x10;   // 07h bit 4
constexpr uint8_t max_scan_line_compare_bit9 = 0x40;   // 09h bit 6
constexpr int line_compare_bit8 = 8;
constexpr int line_compare_bit9 = 9;

// --- Graphics controller ---------------------------------------------------------
constexpr uint8_t graphics_read_map = 0x04;

// --- Attribute controller --------------------------------------------------------
// Index bytes carry bit 5, the palette address source, so the screen stays on.
constexpr uint8_t attribute_palette_source = 0x20;
constexpr uint8_t attribute_mode_control = 0x10;
constexpr uint8_t attribute_pel_panning = 0x13;
constexpr uint8_t mode_control_pan_compatibility = 0x20;  // no panning below the split

// --- Input status register 1 -------------------------------------------------------
constexpr uint8_t status_display_disabled = 0x01;  // bit 0: blanking or retrace
constexpr uint8_t status_vertical_retrace = 0x08;  // bit 3

// --- BIOS modes ------------------------------------------------------------------
constexpr uint8_t bios_mode_graphics_256 = 0x13;
constexpr uint8_t bios_mode_text = 0x03;

// --- Planes ------------------------------------------------------------------------
constexpr uint16_t plane_bits = 3;      // x AND 3: the plane of pixel column x
constexpr int pixels_per_byte_shift = 2;  // x div 4: the byte of pixel column x
constexpr int plane_count = 4;
constexpr uint16_t byte_bits = 8;
constexpr uint16_t low_byte = 0xFF;

// Whole rows of line_bytes that fit in `bytes`; 0 while no mode has set a width.
inline uint16_t whole_rows(uint16_t bytes, uint16_t line_bytes) {
    return line_bytes == 0 ? 0 : static_cast<uint16_t>(bytes / line_bytes);
}

// One 16-bit output to an index port: the index in the low byte, the value in
// the high byte, which the processor puts on the data port right after it.
inline void write_indexed(uint16_t index_port, uint8_t index, uint8_t value) {
    pc_out16(index_port, static_cast<uint16_t>(value << byte_bits | index));
}

// Polls until the display is active: bit 0 of input status 1 clear, outside
// every blanking interval. The reads also reset the attribute flip-flop.
inline void wait_display_active() {
    pc_in8_until(input_status_port, status_display_disabled, 0);
}

// Polls until vertical retrace is set; returns at once during a retrace.
inline void wait_retrace_pause() {
    pc_in8_until(input_status_port, status_vertical_retrace, status_vertical_retrace);
}

// Lets a retrace under way pass, then polls until the next one begins: the
// wait ends at the start of a vertical retrace.
inline void wait_vertical_retrace() {
    pc_in8_until(input_status_port, status_vertical_retrace, 0);
    wait_retrace_pause();
}
