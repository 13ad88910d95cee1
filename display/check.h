// The checked build's tests of the calls (MX_CHECKED=1): a call outside what
// the layer is for stops the program with one line on standard error naming
// the call, its arguments and what is wrong (mx.h lists the cases). Without
// MX_CHECKED the tests compile to nothing, and the layer behaves exactly as
// documented for every argument.
//
// Each public call that can go wrong starts with
//     if constexpr (checked_build) { ... }
// and hands check_*() a Call that names it and its arguments. The tests use
// only the layer's own state and the platform's standard error and abort, so
// they compile freestanding like the rest of display/. Internal to display/.
#pragma once

#include <stdint.h>

#include "display/mx.h"

#ifndef MX_CHECKED
#define MX_CHECKED 0
#endif

constexpr bool checked_build = MX_CHECKED != 0;

// One argument of a call as the line shows it.
struct Argument {
    enum Kind : uint8_t { number, pointer, drawn_bitmap };
    Kind kind;
    int32_t value;
    const void* address;
    const char* label;  // a pointer that is not null
};

// Coordinates print signed (a -1 passed as x shows as -1); offsets, colours,
// counts and levels unsigned; a buffer as "null" or what it is ("block"), a
// bitmap to draw as "null" or its size in pixels ("32x8 bitmap").
inline Argument coordinate(uint16_t value) { return {Argument::number, static_cast<int16_t>(value), nullptr, nullptr}; }
inline Argument signed_value(int16_t value) { return {Argument::number, value, nullptr, nullptr}; }
inline Argument unsigned_value(uint16_t value) { return {Argument::number, value, nullptr, nullptr}; }
inline Argument buffer(const void* address, const char* label) { return {Argument::pointer, 0, address, label}; }
inline Argument drawn(const PlanarBitmap* bitmap) { return {Argument::drawn_bitmap, 0, bitmap, nullptr}; }

constexpr int max_arguments = 6;

// A call as its caller made it.
struct Call {
    template <typename... Arguments>
    explicit Call(const char* call_name, Arguments... values)
        : name(call_name), arguments{values...}, count(sizeof...(Arguments)) {}

    const char* name;
    Argument arguments[max_arguments];
    uint8_t count;
};

// Stops with "NAME(ARGUMENTS): PROBLEM", each '%' of `problem` replaced by the
// next of the numbers.
[[noreturn]] void stop_call(const Call& call, const char* problem, int32_t first = 0, int32_t second = 0,
                            int32_t third = 0, int32_t fourth = 0);

// Stops when `pointer` is null; `what` names it ("bitmap", "palette block").
inline void check_not_null(const Call& call, const void* pointer, const char* what) {
    if (pointer == nullptr) stop_call(call, what);
}

// Stops unless a graphics mode set by mx_set_mode is in force.
void check_mode(const Call& call);

// A bitmap drawn at (x, y): not null, a mode in force, inside the logical screen.
void check_draw(const Call& call, uint16_t x, uint16_t y, uint16_t page_offset, const PlanarBitmap* bitmap);
// A conversion's source and destination: neither null.
void check_conversion(const Call& call, const void* source, const void* destination);

// Stops when the width x height pixels at (x, y) of the area at page_offset
// do not lie inside the logical screen: columns 0 to logical_width - 1, rows
// that end inside the 64 KB window. Nothing is checked for an empty area.
void check_area(const Call& call, uint16_t x, uint16_t y, uint16_t page_offset, uint16_t width, uint16_t height);

// What the checks remember of the mode calls: a refused mx_set_mode, for the
// line of a later call; mx_text_mode, after which the layer draws no more.
void note_mode_set(int16_t mode, int16_t width, bool refused);
void note_text_mode();
// Forgets both, as at program start (for tests that start the layer afresh).
void forget_mode_notes();
