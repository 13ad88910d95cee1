// The path of a bouncing letter: the video-memory row of its top row at each
// of the 31 phases. It hangs near the top, falls ever faster to its lowest row
// at phase 15 and climbs back, slowing, along the same rows.
#include "show/assets/assets.h"

constinit const int16_t bounce_curve[kBouncePhases] = {
    65,  66,  68,  71,  75,  80,  86,  93,  101, 110, 121, 132, 144, 157, 171,  // falling
    189,                                                                       // lowest
    171, 157, 144, 132, 121, 110, 101, 93,  86,  80,  75,  71,  68,  66,  65,  // rising
};
