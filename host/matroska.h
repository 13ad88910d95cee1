// Uncompressed pictures with their own timestamps, as a Matroska stream: the
// form in which the video recorder hands pictures to the ffmpeg program. Raw
// frames through a pipe carry no time, so a picture shown for several refreshes
// would have to be sent once per refresh; in this stream each distinct picture
// goes once, stamped with the time it appears (variable frame rate).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class MatroskaStream {
public:
    // Timestamps count in units of kTickNanoseconds: a tenth of a millisecond
    // keeps each refresh's time to within 0.05 ms of the machine's.
    static constexpr int64_t kTickNanoseconds = 100'000;

    // `fourcc` names the raw pixel layout ("I420" for 8-bit Y'CbCr 4:2:0).
    MatroskaStream(int width, int height, const char fourcc[4]);

    // The stream's header: to be written first.
    std::vector<uint8_t> header() const;

    // The framing of one picture of `size` bytes (width * height pixels in
    // the layout named) shown from `nanoseconds` after the start of the
    // stream: written just before the picture's bytes.
    std::vector<uint8_t> picture_framing(int64_t nanoseconds, size_t size) const;

private:
    int width_;
    int height_;
    std::string fourcc_;
};

}  // namespace host
