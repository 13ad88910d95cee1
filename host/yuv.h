// Pictures in the form a video encoder takes them: I420, i.e. 8-bit Y'CbCr
// with one colour sample per 2x2 block of pixels (4:2:0), in BT.601 studio
// range (Y' 16-235, Cb/Cr 16-240), as standard-definition video expects.
//
// The video doubles the show's pixels, so each of its 2x2 blocks is one of the
// show's pixels and its colour sample is exactly that pixel's colour: thin
// coloured letters keep their colour at their edges.
#pragma once

#include <cstdint>
#include <vector>

#include "emu/frame.h"

namespace host {

struct YCbCr {
    uint8_t y, cb, cr;
};

// One colour in BT.601 studio range.
YCbCr to_ycbcr(uint8_t red, uint8_t green, uint8_t blue);

// `image` at `width` x `height` (both even) as I420: the Y' plane, then Cb,
// then Cr. A picture of exactly half the size has each pixel doubled; any
// other size is resampled by nearest neighbour, each block's colour sample
// the average of its four pixels. `out` is resized to fit.
void to_i420(const emu::RgbImage& image, int width, int height, std::vector<uint8_t>& out);

// The same, where `out` already holds `previous` as I420 at this size: only
// the rows in which `image` differs from `previous` are converted again (the
// show changes a band of its picture at a time).
void update_i420(const emu::RgbImage& image, const emu::RgbImage& previous, int width, int height,
                 std::vector<uint8_t>& out);

}  // namespace host
