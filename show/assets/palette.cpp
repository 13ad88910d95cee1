// The show's 256 colours, built from ramps of one hue each when the program is
// compiled. Six-bit DAC components (0-63). The entries that the letters and the
// backdrop use are exact values; the ramps around them only keep the shape of a
// full palette. The largest component among colours 0-254 is 63: the fades take
// their step count from it.
#include "show/assets/assets.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

struct PaletteBytes {
    uint8_t rgb[kPaletteBytes];
};

constexpr void set(PaletteBytes& p, int index, Rgb c) {
    p.rgb[3 * index + 0] = c.r;
    p.rgb[3 * index + 1] = c.g;
    p.rgb[3 * index + 2] = c.b;
}

// Component i of n + 1 evenly spaced steps from a to b, rounded to nearest.
constexpr uint8_t between(uint8_t a, uint8_t b, int i, int n) {
    return static_cast<uint8_t>((2 * (a * (n - i) + b * i) + n) / (2 * n));
}

// Colours first..last run evenly from `from` to `to`, both ends included.
constexpr void ramp(PaletteBytes& p, int first, int last, Rgb from, Rgb to) {
    const int n = last - first;
    for (int i = 0; i <= n; ++i) {
        set(p, first + i,
            {between(from.r, to.r, i, n), between(from.g, to.g, i, n), between(from.b, to.b, i, n)});
    }
}

template <int N>
constexpr void list(PaletteBytes& p, int first, const Rgb (&colours)[N]) {
    for (int i = 0; i < N; ++i) set(p, first + i, colours[i]);
}

// The adapter's own first 16 colours.
constexpr Rgb kStandardColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// The backdrop's ring, bright to dark (71-79).
constexpr Rgb kRingYellows[9] = {
    {63, 61, 0}, {57, 54, 0}, {51, 49, 0}, {45, 43, 0}, {39, 39, 0},
    {33, 33, 0}, {28, 27, 0}, {22, 21, 0}, {16, 16, 0},
};

// The backdrop's lettering, light to dark (201-223).
constexpr Rgb kLetteringCopper[23] = {
    {63, 41, 28}, {63, 39, 24}, {60, 37, 23}, {58, 35, 22}, {55, 34, 21}, {52, 32, 20},
    {50, 31, 19}, {47, 30, 18}, {45, 28, 17}, {42, 26, 16}, {40, 25, 15}, {39, 24, 14},
    {36, 23, 13}, {34, 22, 12}, {32, 20, 11}, {29, 19, 10}, {27, 18, 9},  {23, 16, 8},
    {21, 15, 7},  {18, 14, 6},  {16, 12, 6},  {14, 11, 5},  {10, 8, 3},
};

// Anchors of the colour circle of strong (49) and weak (10) components.
constexpr Rgb kCircleRed{49, 10, 10};
constexpr Rgb kCircleYellow{49, 49, 10};
constexpr Rgb kCircleGreen{10, 49, 12};
constexpr Rgb kCircleCyanBlue{10, 42, 49};
constexpr Rgb kCircleBlue{11, 10, 49};
constexpr Rgb kCircleMagenta{49, 10, 43};

constexpr PaletteBytes build_palette() {
    PaletteBytes p{};
    list(p, 0, kStandardColours);
    ramp(p, 16, 31, {59, 59, 59}, {8, 8, 8});      // greys
    ramp(p, 32, 47, {63, 0, 0}, {16, 0, 0});       // reds; 38 is the letters' 44 0 0
    ramp(p, 48, 55, {63, 54, 54}, {63, 0, 0});     // pinks to red
    ramp(p, 56, 63, {63, 42, 23}, {39, 19, 0});    // oranges
    ramp(p, 64, 71, {63, 63, 54}, {63, 61, 0});    // yellows, light
    list(p, 71, kRingYellows);                     // yellows, darker
    ramp(p, 80, 87, {52, 63, 23}, {24, 39, 0});    // yellow-greens
    ramp(p, 88, 95, {54, 63, 54}, {0, 63, 0});     // greens, light
    ramp(p, 96, 111, {0, 63, 0}, {1, 16, 0});      // greens, dark; 110 is the accents' 1 19 0
    ramp(p, 112, 119, {54, 63, 63}, {0, 63, 63});  // cyans, light
    ramp(p, 120, 127, {0, 63, 63}, {0, 16, 16});   // cyans, dark
    ramp(p, 128, 135, {23, 47, 63}, {0, 23, 39});  // azures
    ramp(p, 136, 143, {54, 54, 63}, {0, 1, 63});   // blues, light
    ramp(p, 144, 159, {0, 0, 63}, {0, 0, 16});     // blues, dark
    ramp(p, 160, 167, {60, 54, 63}, {42, 0, 63});  // violets, light
    ramp(p, 168, 175, {42, 0, 63}, {10, 0, 16});   // violets, dark
    ramp(p, 176, 183, {63, 54, 63}, {63, 0, 63});  // magentas, light; 178 is the top line
    ramp(p, 184, 191, {63, 0, 63}, {16, 0, 16});   // magentas, dark
    ramp(p, 192, 201, {63, 58, 55}, {63, 41, 28}); // copper, lightest
    list(p, 201, kLetteringCopper);                // copper, the lettering's
    ramp(p, 224, 231, {0, 0, 0}, {0, 0, 0});       // black
    ramp(p, 232, 236, kCircleRed, kCircleYellow);  // colour circle
    ramp(p, 236, 240, kCircleYellow, kCircleGreen);
    ramp(p, 240, 244, kCircleGreen, kCircleCyanBlue);
    ramp(p, 244, 247, kCircleCyanBlue, kCircleBlue);
    ramp(p, 247, 251, kCircleBlue, kCircleMagenta);
    ramp(p, 251, 254, kCircleMagenta, kCircleRed);
    set(p, 255, {63, 63, 63});                     // white
    return p;
}

constexpr PaletteBytes kPalette = build_palette();

// The entries that the pictures show, as the letters and the backdrop expect them.
constexpr bool colour_is(int index, Rgb c) {
    return kPalette.rgb[3 * index] == c.r && kPalette.rgb[3 * index + 1] == c.g &&
           kPalette.rgb[3 * index + 2] == c.b;
}
static_assert(colour_is(0, {0, 0, 0}));
static_assert(colour_is(kGlyphStroke, {44, 0, 0}));
static_assert(colour_is(kGlyphAccent, {1, 19, 0}));
static_assert(colour_is(178, {63, 39, 63}));
static_assert(colour_is(255, {63, 63, 63}));

}  // namespace

constinit const uint8_t (&palette_table)[kPaletteBytes] = kPalette.rgb;
