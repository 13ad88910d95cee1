// Drawing the backdrop. The program stores the picture as runs of one colour
// (show/assets/runs.h), under a third of its plain size; they are expanded here
// pixel by pixel, row by row, straight into the split-screen area of video
// memory, while the palette is at its darkest.
#include "show/assets/runs.h"
#include "show/show.h"

// A run may go on into the next rows; each row's share of it is drawn by a
// loop as plain as one over the picture's bytes, so that expanding the runs
// costs next to nothing on top of the pixels' own writes.
void draw_backdrop() {
    const uint8_t* next = backdrop_runs;
    uint16_t x = 0;
    uint16_t y = 0;
    while (y < kBackdropHeight) {
        const Run run = read_run(next);
        const uint8_t colour = backdrop_colours[run.colour_code];
        for (uint16_t left = run.length; left > 0;) {
            const uint16_t room = static_cast<uint16_t>(kBackdropWidth - x);
            const uint16_t end = static_cast<uint16_t>(x + (left < room ? left : room));
            left = static_cast<uint16_t>(left - (end - x));
            for (; x < end; ++x) mx_put_pixel(x, y, mx_state.split_page_offset, colour);
            if (x == kBackdropWidth) {
                x = 0;
                ++y;
            }
        }
    }
}
