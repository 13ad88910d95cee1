// The backdrop: the 320x64 picture in the split-screen area below the letters.
// A light magenta line on top, then the party's name, RIDEDUR, in embossed
// copper lettering across the full width, with a flat golden ring floating over
// its middle.
//
// The picture is kept as text art in backdrop_art.inc, 64 rows of 320
// characters, one character per pixel, and turned into palette indices when the
// program is compiled. Legend:
//
//   '.'        0        black
//   '='        178      the light magenta top line
//   '1' - '9'  71 - 79  the ring's yellows, bright to dark
//   'a' - 'w'  201 - 223  the lettering's coppers, light to dark
//
// The program carries the picture as runs (show/assets/runs.h), packed here by
// the compiler; the plain picture is there for the host's tools and tests.
#include "show/assets/assets.h"
#include "show/assets/runs.h"

// Called only for art outside the legend or of the wrong size: not constexpr,
// so such art stops the compilation.
uint8_t bad_backdrop_art();

namespace {

constexpr uint8_t kBlack = 0;
constexpr uint8_t kTopLine = 178;
constexpr uint8_t kRingFirst = 71;
constexpr uint8_t kCopperFirst = 201;

constexpr uint8_t index_of(char c) {
    if (c == '.') return kBlack;
    if (c == '=') return kTopLine;
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(kRingFirst + (c - '1'));
    if (c >= 'a' && c <= 'w') return static_cast<uint8_t>(kCopperFirst + (c - 'a'));
    return bad_backdrop_art();
}

constexpr const char* kBackdropArt[kBackdropHeight] = {
#include "show/assets/backdrop_art.inc"
};

struct BackdropPixels {
    uint8_t pixels[kBackdropWidth * kBackdropHeight];
};

constexpr BackdropPixels convert_backdrop() {
    BackdropPixels picture{};
    for (int y = 0; y < kBackdropHeight; ++y) {
        const char* row = kBackdropArt[y];
        for (int x = 0; x < kBackdropWidth; ++x) {
            if (row[x] == '\0') bad_backdrop_art();  // row too short
            picture.pixels[y * kBackdropWidth + x] = index_of(row[x]);
        }
        if (row[kBackdropWidth] != '\0') bad_backdrop_art();  // row too long
    }
    return picture;
}

constexpr BackdropPixels kBackdrop = convert_backdrop();

// The legend's indices, in the order of their colour codes in the runs.
constexpr uint8_t kColours[kBackdropColourCount] = {
    kBlack, kTopLine,
    71,  72,  73,  74,  75,  76,  77,  78,  79,
    201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212,
    213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223,
};
static_assert(kColours[2] == kRingFirst && kColours[11] == kCopperFirst);
static_assert(kBackdropColourCount <= kMostRunColours);

constexpr int kPixelCount = kBackdropWidth * kBackdropHeight;
constexpr int kRunBytes = pack_runs(kBackdrop.pixels, kPixelCount, kColours, kBackdropColourCount, nullptr);

struct BackdropRuns {
    uint8_t bytes[kRunBytes];
};

constexpr BackdropRuns pack_backdrop() {
    BackdropRuns runs{};
    pack_runs(kBackdrop.pixels, kPixelCount, kColours, kBackdropColourCount, runs.bytes);
    return runs;
}

constexpr BackdropRuns kRuns = pack_backdrop();

}  // namespace

constinit const uint8_t (&backdrop_image)[kBackdropWidth * kBackdropHeight] = kBackdrop.pixels;
constinit const uint8_t (&backdrop_colours)[kBackdropColourCount] = kColours;
constinit const uint8_t* const backdrop_runs = kRuns.bytes;
constinit const uint16_t backdrop_run_bytes = kRunBytes;
