// Mode setting: the twelve unchained 256-colour modes, the logical row width,
// and the return to text mode.
#include "display/check.h"
#include "display/mx.h"
#include "display/vga.h"

namespace {

constexpr uint8_t clock_25mhz = 0xE3;  // misc output: 25.175 MHz, -hsync, -vsync
constexpr uint8_t clock_28mhz = 0xE7;  // misc output: 28.322 MHz, -hsync, -vsync

constexpr int16_t mode_refused = -1;
constexpr int16_t last_double_scan_mode = 3;  // modes 0-3: line compare counts 2 per row

constexpr int offset_register_shift = 3;  // the offset register holds width div 8
constexpr uint16_t offset_unit_bytes = 2;  // byte addressing: one offset unit, two bytes
constexpr uint16_t max_offset_register = 0xFF;
constexpr int16_t max_logical_width = max_offset_register << offset_register_shift;  // 2040
constexpr uint16_t last_video_offset = 0xFFFF;
constexpr uint16_t video_window_words = 32768;  // the whole 64 KB window

}  // namespace

// Register values of each mode, CRTC pairs as index, value in the order written.
// Where 11h appears its bit 7 locks registers 00h-07h again; none follows it.
const ModeRecord mode_table[mode_count] = {
    {clock_25mhz, 2, {{0x14, 0x00}, {0x17, 0xE3}}, 320, 200},
    {clock_25mhz, 10,
     {{0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA}, {0x11, 0xAC},
      {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}},
     320, 240},
    {clock_28mhz, 8,
     {{0x00, 0x6B}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x8E}, {0x04, 0x5E},
      {0x05, 0x8A}, {0x14, 0x00}, {0x17, 0xE3}},
     360, 200},
    {clock_28mhz, 17,
     {{0x00, 0x6B}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x8E}, {0x04, 0x5E},
      {0x05, 0x8A}, {0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x41}, {0x10, 0xEA},
      {0x11, 0xAC}, {0x12, 0xDF}, {0x13, 0x2D}, {0x14, 0x00}, {0x15, 0xE7},
      {0x16, 0x06}, {0x17, 0xE3}},
     360, 240},
    {clock_28mhz, 18,
     {{0x00, 0x6E}, {0x01, 0x5D}, {0x02, 0x5E}, {0x03, 0x91}, {0x04, 0x62},
      {0x05, 0x8F}, {0x06, 0x62}, {0x07, 0xF0}, {0x09, 0x61}, {0x0F, 0x31},
      {0x10, 0x37}, {0x11, 0x89}, {0x12, 0x33}, {0x13, 0x2F}, {0x14, 0x00},
      {0x15, 0x3C}, {0x16, 0x5C}, {0x17, 0xE3}},
     376, 564},
    {clock_25mhz, 3, {{0x09, 0x40}, {0x14, 0x00}, {0x17, 0xE3}}, 320, 400},
    {clock_25mhz, 10,
     {{0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x40}, {0x10, 0xEA}, {0x11, 0xAC},
      {0x12, 0xDF}, {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}},
     320, 480},
    {clock_28mhz, 9,
     {{0x00, 0x6B}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x8E}, {0x04, 0x5E},
      {0x05, 0x8A}, {0x09, 0x40}, {0x14, 0x00}, {0x17, 0xE3}},
     360, 400},
    {clock_28mhz, 17,
     {{0x00, 0x6B}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x8E}, {0x04, 0x5E},
      {0x05, 0x8A}, {0x06, 0x0D}, {0x07, 0x3E}, {0x09, 0x40}, {0x10, 0xEA},
      {0x11, 0xAC}, {0x12, 0xDF}, {0x13, 0x2D}, {0x14, 0x00}, {0x15, 0xE7},
      {0x16, 0x06}, {0x17, 0xE3}},
     360, 480},
    {clock_28mhz, 15,
     {{0x00, 0x6B}, {0x01, 0x59}, {0x02, 0x5A}, {0x03, 0x8E}, {0x04, 0x5E},
      {0x05, 0x8A}, {0x09, 0x40}, {0x10, 0x88}, {0x11, 0x85}, {0x12, 0x67},
      {0x13, 0x2D}, {0x14, 0x00}, {0x15, 0x6D}, {0x16, 0xBA}, {0x17, 0xE3}},
     360, 360},
    {clock_28mhz, 18,
     {{0x00, 0x6E}, {0x01, 0x5D}, {0x02, 0x5E}, {0x03, 0x91}, {0x04, 0x62},
      {0x05, 0x8F}, {0x06, 0x62}, {0x07, 0x0F}, {0x09, 0x40}, {0x0F, 0x31},
      {0x10, 0x37}, {0x11, 0x89}, {0x12, 0x33}, {0x13, 0x2F}, {0x14, 0x00},
      {0x15, 0x3C}, {0x16, 0x5C}, {0x17, 0xE3}},
     376, 308},
    {clock_28mhz, 18,
     {{0x00, 0x6E}, {0x01, 0x5D}, {0x02, 0x5E}, {0x03, 0x91}, {0x04, 0x62},
      {0x05, 0x8F}, {0x06, 0x62}, {0x07, 0xF0}, {0x09, 0x60}, {0x0F, 0x31},
      {0x10, 0x37}, {0x11, 0x89}, {0x12, 0x33}, {0x13, 0x2F}, {0x14, 0x00},
      {0x15, 0x3C}, {0x16, 0x5C}, {0x17, 0xE3}},
     376, 564},
};

namespace {

// Turns chain-4 off and selects the record's dot clock; the clock changes while
// the sequencer is held in synchronous reset.
void program_sequencer(const ModeRecord& record) {
    write_indexed(sequencer_index_port, sequencer_memory_mode, memory_mode_unchained);
    write_indexed(sequencer_index_port, sequencer_reset, reset_synchronous);
    pc_out8(misc_output_port, record.misc_output);
    write_indexed(sequencer_index_port, sequencer_reset, reset_running);
}

// Unlocks CRTC registers 00h-07h and writes the record's pairs in order.
void program_crtc(const ModeRecord& record) {
    pc_out8(crtc_index_port, crtc_vertical_retrace_end);
    const uint8_t retrace_end = pc_in8(crtc_data_port);
    pc_out8(crtc_data_port, static_cast<uint8_t>(retrace_end & ~retrace_end_protect));
    for (int i = 0; i < record.crtc_count; ++i) {
        write_indexed(crtc_index_port, record.crtc_pairs[i].index, record.crtc_pairs[i].value);
    }
}

// Clears every field to 0, byte by byte: no run-time memset in the DOS build.
void clear_state() {
    uint8_t* byte = reinterpret_cast<uint8_t*>(&mx_state);
    for (uint16_t i = 0; i < sizeof mx_state; ++i) {
        byte[i] = 0;
    }
}

// All four planes enabled, 32768 words of zero: all 256 KB of video memory.
void clear_video_memory() {
    write_indexed(sequencer_index_port, sequencer_map_mask, map_mask_all_planes);
    pc_vram_fill16(0, 0, video_window_words);
}

}  // namespace

int16_t mx_set_mode(int16_t mode, int16_t width) {
    clear_state();
    const bool refused = mode < 0 || mode >= mode_count;
    if constexpr (checked_build) note_mode_set(mode, width, refused);
    if (refused) {
        mx_state.mode_set = 0;
        return mode_refused;
    }
    const ModeRecord& record = mode_table[mode];
    mx_state.mode = mode;
    mx_state.mode_set = 1;
    scan_shift = mode <= last_double_scan_mode ? 1 : 0;

    pc_bios_set_mode(bios_mode_graphics_256);
    program_sequencer(record);
    program_crtc(record);
    clear_video_memory();

    mx_state.screen_width = static_cast<int16_t>(record.width);
    mx_state.screen_bytes = static_cast<uint16_t>(record.width >> pixels_per_byte_shift);
    mx_state.screen_height = static_cast<int16_t>(record.height);
    return static_cast<int16_t>(mx_set_logical_width(width, static_cast<int16_t>(record.width)));
}

uint16_t mx_set_logical_width(int16_t width, int16_t fallback_width) {
    pc_out8(crtc_index_port, crtc_offset);
    if (width < mx_state.screen_width) {
        width = fallback_width;
    }
    if (width > max_logical_width) {
        width = max_logical_width;
    }
    // In byte addressing the offset register holds half the bytes of one row.
    const uint16_t half_row = static_cast<uint16_t>(width) >> offset_register_shift;
    pc_out8(crtc_data_port, static_cast<uint8_t>(half_row & low_byte));

    DisplayState& s = mx_state;
    s.line_bytes = static_cast<uint16_t>(offset_unit_bytes * half_row);
    s.clip_right = static_cast<int16_t>(s.line_bytes);
    s.max_start_x = static_cast<int16_t>(plane_count * (s.line_bytes - s.screen_bytes));
    s.logical_width = static_cast<uint16_t>(plane_count * s.line_bytes);
    s.logical_height = whole_rows(last_video_offset, s.line_bytes);
    s.clip_bottom = static_cast<int16_t>(s.logical_height);
    s.max_start_y = static_cast<int16_t>(s.logical_height - s.screen_height);
    s.free_offset = static_cast<uint16_t>(s.line_bytes * s.screen_height);
    return s.free_offset;
}

void mx_text_mode() {
    if constexpr (checked_build) note_text_mode();
    pc_bios_set_mode(bios_mode_text);
}
