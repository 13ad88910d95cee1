// The split screen: from a given screen row down, the VGA restarts the display
// at video offset 0 when its scan line counter matches the line compare value.
// The split area therefore lies at the start of video memory and the scrollable
// area moves to the memory just past it.
#include "display/internal.h"
#include "display/mx.h"
#include "display/vga.h"

namespace {

constexpr uint8_t refused = 1;
constexpr int16_t last_adjustable_mode = 4;
constexpr uint16_t last_video_offset = 0xFFFF;

// Replaces bit `bit` of an indexed CRTC register with `set`, leaving the rest.
void update_crtc_bit(uint8_t index, uint8_t bit, bool set) {
    pc_out8(crtc_index_port, index);
    const uint8_t value = static_cast<uint8_t>(pc_in8(crtc_data_port) & ~bit);
    pc_out8(crtc_data_port, set ? static_cast<uint8_t>(value | bit) : value);
}

// Writes the 10-bit line compare of screen row `row` (in scan lines) during a
// vertical retrace, its three parts together with interrupts masked.
void write_line_compare(int16_t row) {
    const uint16_t value = static_cast<uint16_t>(row << scan_shift);
    wait_vertical_retrace();
    pc_interrupts_off();
    write_indexed(crtc_index_port, crtc_line_compare, static_cast<uint8_t>(value & low_byte));
    update_crtc_bit(crtc_overflow, overflow_line_compare_bit8, (value >> line_compare_bit8) & 1);
    update_crtc_bit(crtc_max_scan_line, max_scan_line_compare_bit9,
                    (value >> line_compare_bit9) & 1);
    pc_interrupts_on();
}

// Rows below the line compare match are shown unpanned.
void stop_panning_below_split() {
    pc_in8(input_status_port);  // the attribute flip-flop now expects an index
    pc_out8(attribute_port, attribute_palette_source | attribute_mode_control);
    const uint8_t mode_control = pc_in8(attribute_read_port);
    pc_out8(attribute_port, mode_control | mode_control_pan_compatibility);
}

// Rows beyond the screen show no split: their match lies below the last
// displayed scan line. Negative rows mean the top of the screen.
int16_t clamp_to_screen(int16_t line) {
    if (line < 0) {
        return 0;
    }
    return line > mx_state.screen_height ? mx_state.screen_height : line;
}

bool split_unchangeable() {
    return mx_state.split_active != 1 || mx_state.mode > last_adjustable_mode;
}

// Shows the split area from screen row `line` on.
void show_split_from(int16_t line) {
    mx_state.max_start_y = static_cast<int16_t>(mx_state.logical_height - line);
    mx_state.split_height = static_cast<int16_t>(mx_state.screen_height - line);
    write_line_compare(line);
    mx_state.error_flag = 0;
}

}  // namespace

void mx_set_split_screen(int16_t line) {
    DisplayState& s = mx_state;
    if (s.double_buffer_active != 0 || s.split_active != 0 || s.mode_set != 1) {
        s.error_flag = refused;
        return;
    }
    stop_panning_below_split();
    s.start_x_byte = 0;
    s.flip_x = 0;
    s.flip_y = 0;
    s.split_active = 1;
    line = clamp_to_screen(line);
    s.split_line = line;
    write_line_compare(line);
    s.split_height = static_cast<int16_t>(s.screen_height - line);
    s.main_page_offset = static_cast<uint16_t>(s.split_height * s.line_bytes);
    s.second_page_offset = s.main_page_offset;
    s.logical_height = whole_rows(static_cast<uint16_t>(last_video_offset - s.main_page_offset),
                                  s.line_bytes);
    if (static_cast<int16_t>(s.logical_height) > s.clip_bottom) {
        s.clip_bottom = static_cast<int16_t>(s.logical_height);
    }
    s.max_start_y = static_cast<int16_t>(s.logical_height - s.split_line);
    write_start_address(s.main_page_offset, 0);
}

void mx_hide_split_screen() {
    DisplayState& s = mx_state;
    if (split_unchangeable()) {
        s.error_flag = refused;
        return;
    }
    s.max_start_y = static_cast<int16_t>(s.logical_height - s.screen_height);
    s.split_height = 0;
    write_line_compare(s.screen_height);
    s.error_flag = 0;
}

void mx_show_split_screen() {
    if (split_unchangeable()) {
        mx_state.error_flag = refused;
        return;
    }
    show_split_from(mx_state.split_line);
}

void mx_adjust_split_screen(int16_t line) {
    if (split_unchangeable()) {
        mx_state.error_flag = refused;
        return;
    }
    // The area never begins above the row it was set up at: only that many rows
    // of memory lie before the scrollable area.
    if (line < mx_state.split_line) {
        mx_state.error_flag = 0;
        return;
    }
    show_split_from(clamp_to_screen(line));
}
