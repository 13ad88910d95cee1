// Pictures stored as runs of one colour, so that the program carries a few
// kilobytes instead of one byte a pixel. The pixels are taken row by row, a run
// may go on into the next row, and each run is one byte, or two when it is
// long:
//
//   token = colour code x kRunLengthCodes + (length - 1)    lengths 1 - 6
//   token = colour code x kRunLengthCodes + 6, then a byte  lengths 7 - 262
//                                                            (7 + the byte)
//
// where the colour code is the place of the run's palette index in the
// picture's own short list of colours. The packing is done by the compiler
// (constexpr, from the same art as the picture itself); reading it back needs
// no more than read_run.
#pragma once

#include <stdint.h>

constexpr int kRunLengthCodes = 7;                   // lengths 1-6, and "a length byte follows"
constexpr int kLongRun = kRunLengthCodes;            // 7: the shortest run that takes two bytes
constexpr int kLongestRun = kLongRun + 255;          // 262
constexpr int kMostRunColours = 256 / kRunLengthCodes;  // 36 colour codes fit in a token

struct Run {
    uint8_t colour_code;
    uint16_t length;
};

// Reads the run at `at` and moves `at` past it.
constexpr Run read_run(const uint8_t*& at) {
    const uint8_t token = *at++;
    Run run{static_cast<uint8_t>(token / kRunLengthCodes),
            static_cast<uint16_t>(token % kRunLengthCodes + 1)};
    if (run.length == kLongRun) run.length = static_cast<uint16_t>(kLongRun + *at++);
    return run;
}

// Called only for a pixel whose colour is not in the list: not constexpr, so
// packing such a picture stops the compilation.
uint8_t colour_not_in_run_list();

// The place of `colour` in `colours`.
constexpr uint8_t run_colour_code(const uint8_t* colours, int colour_count, uint8_t colour) {
    for (int k = 0; k < colour_count; ++k) {
        if (colours[k] == colour) return static_cast<uint8_t>(k);
    }
    return colour_not_in_run_list();
}

// Packs `count` pixels into `out` (when not null) and returns the bytes taken:
// called once without `out` to size the array, once more to fill it.
constexpr int pack_runs(const uint8_t* pixels, int count, const uint8_t* colours, int colour_count,
                        uint8_t* out) {
    int size = 0;
    for (int i = 0; i < count;) {
        int length = 1;
        while (i + length < count && length < kLongestRun && pixels[i + length] == pixels[i]) ++length;
        const int token_base = run_colour_code(colours, colour_count, pixels[i]) * kRunLengthCodes;
        const bool long_run = length >= kLongRun;
        if (out) {
            out[size] = static_cast<uint8_t>(token_base + (long_run ? kLongRun : length) - 1);
            if (long_run) out[size + 1] = static_cast<uint8_t>(length - kLongRun);
        }
        size += long_run ? 2 : 1;
        i += length;
    }
    return size;
}
