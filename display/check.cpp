// The checked build's tests and its one line on standard error. Only the
// checked build calls into this file; the DOS linker drops it otherwise.
#include "display/check.h"

#include "display/vga.h"

namespace {

// The status of a stopped program: a DOS C run time's abort() ends with 3.
constexpr uint8_t stopped_status = 3;
constexpr uint16_t line_room = 200;
constexpr uint32_t window_bytes = 0x10000;
constexpr int decimal_digits = 10;

// A line built in place, cut at its room: no run-time formatting in display/.
class Line {
public:
    void add(const char* text) {
        while (*text != 0) add(*text++);
    }
    void add(char c) {
        if (length_ < line_room - 1) text_[length_++] = c;
    }
    void add_number(int32_t value) {
        uint32_t magnitude = static_cast<uint32_t>(value);
        if (value < 0) {
            add('-');
            magnitude = 0u - magnitude;
        }
        char digits[decimal_digits];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0) add(digits[--count]);
    }
    void add_argument(const Argument& argument) {
        switch (argument.kind) {
            case Argument::number:
                add_number(argument.value);
                break;
            case Argument::pointer:
                add(argument.address == nullptr ? "null" : argument.label);
                break;
            case Argument::drawn_bitmap:
                add_bitmap(static_cast<const PlanarBitmap*>(argument.address));
                break;
        }
    }
    // "null", or the bitmap's size: "32x8 bitmap".
    void add_bitmap(const PlanarBitmap* bitmap) {
        if (bitmap == nullptr) {
            add("null");
            return;
        }
        add_number(bitmap->plane_row_bytes * plane_count);
        add('x');
        add_number(bitmap->height);
        add(" bitmap");
    }
    [[noreturn]] void stop() {
        add('\n');
        pc_write_stderr(text_, length_);
        pc_abort(stopped_status);
    }

private:
    char text_[line_room];
    uint16_t length_ = 0;
};

struct ModeNotes {
    bool refused = false;  // the last mx_set_mode was refused
    int16_t refused_mode = 0;
    int16_t refused_width = 0;
    bool text_mode = false;  // mx_text_mode came after the last mx_set_mode
};
ModeNotes notes;

// The last column of the logical screen and the last whole row of the window
// from page_offset (-1 when none fits).
int32_t last_column() { return static_cast<int32_t>(mx_state.logical_width) - 1; }
int32_t last_row(uint16_t page_offset) {
    return static_cast<int32_t>((window_bytes - page_offset) / mx_state.line_bytes) - 1;
}

}  // namespace

void stop_call(const Call& call, const char* problem, int32_t first, int32_t second, int32_t third,
               int32_t fourth) {
    const int32_t numbers[] = {first, second, third, fourth};
    int next = 0;
    Line line;
    line.add(call.name);
    line.add('(');
    for (uint8_t i = 0; i < call.count; ++i) {
        if (i != 0) line.add(", ");
        line.add_argument(call.arguments[i]);
    }
    line.add("): ");
    for (; *problem != 0; ++problem) {
        if (*problem == '%' && next < 4) {
            line.add_number(numbers[next++]);
        } else {
            line.add(*problem);
        }
    }
    line.stop();
}

void check_mode(const Call& call) {
    if (mx_state.mode_set != 1) {
        if (notes.refused) {
            stop_call(call, "no mode set: mx_set_mode(%, %) was refused, modes are 0..11", notes.refused_mode,
                      notes.refused_width);
        }
        stop_call(call, "no mode set: call mx_set_mode first");
    }
    if (notes.text_mode) stop_call(call, "no mode set: text mode since mx_text_mode");
}

void check_area(const Call& call, uint16_t x, uint16_t y, uint16_t page_offset, uint16_t width,
                uint16_t height) {
    if (width == 0 || height == 0 || mx_allow_wrapping != 0) return;
    // Compared unsigned, as the addresses are formed; shown as the caller
    // likely meant them (x -4 rather than 65532).
    const int32_t shown_x = static_cast<int16_t>(x);
    const int32_t shown_y = static_cast<int16_t>(y);
    if (static_cast<int32_t>(x) + width - 1 > last_column()) {
        if (width == 1) stop_call(call, "x outside the logical screen 0..%", last_column());
        stop_call(call, "columns %..% outside the logical screen 0..%", shown_x, shown_x + width - 1, last_column());
    }
    if (static_cast<int32_t>(y) + height - 1 > last_row(page_offset)) {
        if (last_row(page_offset) < 0) {
            stop_call(call, "no whole row of % bytes left in the 64 KB window at page offset %", mx_state.line_bytes,
                      page_offset);
        }
        if (height == 1) {
            stop_call(call, "y past the 64 KB window: rows 0..% at page offset %", last_row(page_offset),
                      page_offset);
        }
        stop_call(call, "rows %..% past the 64 KB window: rows 0..% at page offset %", shown_y,
                  shown_y + height - 1, last_row(page_offset), page_offset);
    }
}

void check_draw(const Call& call, uint16_t x, uint16_t y, uint16_t page_offset, const PlanarBitmap* bitmap) {
    check_not_null(call, bitmap, "null bitmap");
    check_mode(call);
    check_area(call, x, y, page_offset, static_cast<uint16_t>(bitmap->plane_row_bytes * plane_count),
               bitmap->height);
}

void check_conversion(const Call& call, const void* source, const void* destination) {
    check_not_null(call, source, "null source bitmap");
    check_not_null(call, destination, "null destination bitmap");
}

void note_mode_set(int16_t mode, int16_t width, bool refused) {
    notes.refused = refused;
    notes.refused_mode = mode;
    notes.refused_width = width;
    notes.text_mode = false;
}

void note_text_mode() { notes.text_mode = true; }

void forget_mode_notes() { notes = ModeNotes{}; }
