// BDTIME.COM: how long the show's start-up takes to draw the backdrop on a PC,
// in BIOS timer ticks (18.2 a second of the PC's own time, so the figure does
// not depend on how busy the host running DOSBox is). Linked in place of the
// show's program flow, it sets the show's mode and split screen, draws the
// backdrop from its runs kDraws times, then as many times from the plain
// picture, one byte a pixel, for comparison, and prints both:
//
//   runs  N ticks for 8 draws
//   plain M ticks for 8 draws
#include <stdint.h>

#include "platform/platform.h"
#include "show/show.h"

namespace {

constexpr int kDraws = 8;
constexpr uint8_t kTimeOfDay = 0x1A;  // BIOS interrupt; AH 00h reads the tick count

uint32_t timer_ticks() {
    uint16_t ax = 0x0000;
    uint16_t high;
    uint16_t low;
    asm volatile("int %3" : "+a"(ax), "=c"(high), "=d"(low) : "i"(kTimeOfDay) : "cc");
    return (uint32_t(high) << 16) | low;
}

// The tick count just after it has changed: a measure starting there loses no
// part of a tick.
uint32_t next_tick() {
    const uint32_t now = timer_ticks();
    uint32_t t;
    while ((t = timer_ticks()) == now) {
    }
    return t;
}

void draw_plain() {
    for (uint16_t y = 0; y < kBackdropHeight; ++y)
        for (uint16_t x = 0; x < kBackdropWidth; ++x)
            mx_put_pixel(x, y, mx_state.split_page_offset, backdrop_image[y * kBackdropWidth + x]);
}

uint32_t ticks_for(void (*draw)()) {
    const uint32_t start = next_tick();
    for (int i = 0; i < kDraws; ++i) draw();
    return timer_ticks() - start;
}

void print(const char* text) {
    uint16_t length = 0;
    while (text[length] != 0) ++length;
    pc_write_stdout(text, length);
}

void print_number(uint32_t n) {
    char digits[11];
    int at = sizeof digits - 1;
    digits[at] = 0;
    do {
        digits[--at] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    print(digits + at);
}

void report(const char* name, uint32_t ticks) {
    print(name);
    print_number(ticks);
    print(" ticks for ");
    print_number(kDraws);
    print(" draws\n");
}

}  // namespace

int program_main() {
    mx_set_mode(0, 812);
    mx_set_split_screen(136);
    const uint32_t runs = ticks_for(draw_backdrop);
    const uint32_t plain = ticks_for(draw_plain);
    mx_text_mode();
    report("runs  ", runs);
    report("plain ", plain);
    return 0;
}
