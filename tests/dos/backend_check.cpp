// BCHECK.COM: the DOS backend of platform.h checked on a PC (DOSBox in the
// end-to-end test). Linked in place of the show with the same start-up code and
// run time, it calls every platform.h call, prints one line per check to
// standard output ("ok ..." or "FAIL ...") and ends with pc_abort(3), so that
// the test also sees the abort's status, its flush of the redirected output
// and that the exit handler does not run after it.
#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

// The block functions of the run time (memory.cpp), which the compiler calls.
extern "C" {
// Declared here so that check_block_functions can call the run time's definitions directly and
// test the routines that compiled code relies on.
void* memcpy(void* destination, const void* source, size_t bytes);
void* memmove(void* destination, const void* source, size_t bytes);
void* memset(void* destination, int value, size_t bytes);
}

namespace {

// BIOS video mode numbers passed to pc_bios_set_mode: 13h for the 320x200 graphics checks, 03h to
// return to text for the later output.
constexpr uint8_t mode_13h = 0x13;
constexpr uint8_t text_mode = 0x03;
// The DAC ports: an index written to 3C7h or 3C8h selects a colour, and each colour then takes
// three data transfers (red, green, blue) through 3C9h.
constexpr uint16_t dac_read_index = 0x3C7;
constexpr uint16_t dac_write_index = 0x3C8;
constexpr uint16_t dac_data = 0x3C9;
// Sequencer index and data ports; register 02h is the map mask, whose low four bits choose the
// planes a video write reaches.
constexpr uint16_t sequencer_index = 0x3C4;
constexpr uint16_t sequencer_data = 0x3C5;
constexpr uint8_t map_mask = 0x02;
// Bit 3 of the input status register is set during a vertical retrace.
constexpr uint16_t input_status = 0x3DA;
constexpr uint8_t vertical_retrace = 0x08;
// Bit 9 of FLAGS is the interrupt enable flag.
constexpr uint16_t interrupt_flag = 0x0200;
constexpr uint8_t abort_status = 3;

// Counted by check; decides the summary line that program_main prints.
int failures;

// A global with a dynamic initialiser: the start-up must run it before program_main.
volatile uint16_t seed = 0x1234;
// Reading the volatile seed makes this a run-time initialisation, so 1235h shows that start-up
// code ran it; a skipped initialiser would leave it zero.
uint16_t initialised_at_start = (uint16_t)(seed + 1);

// Counts bytes up to the terminating zero; the 16-bit count wraps for texts of 64 KB or more.
uint16_t text_length(const char* text) {
    uint16_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

void print(const char* text) { pc_write_stdout(text, text_length(text)); }

// "ok   " is padded to the width of "FAIL " so the names line up in the output.
void check(const char* name, bool passed) {
    print(passed ? "ok   " : "FAIL ");
    print(name);
    print("\n");
    if (!passed) ++failures;
}

uint16_t read_es() {
    uint16_t es;
    // Segment registers can only be read through inline assembly.
    asm volatile("movw %%es, %0" : "=r"(es));
    return es;
}
uint16_t read_ds() {
    uint16_t ds;
    asm volatile("movw %%ds, %0" : "=r"(ds));
    return ds;
}
uint16_t read_fs() {
    uint16_t fs;
    asm volatile("movw %%fs, %0" : "=r"(fs));
    return fs;
}
uint16_t read_flags() {
    uint16_t flags;
    // FLAGS has no direct move, so it is pushed and popped into the output register.
    asm volatile("pushfw\n\tpopw %0" : "=r"(flags));
    return flags;
}
// int 16h AH=05h puts a keystroke (CH scan code, CL character) into the buffer.
void push_key(uint16_t key) {
    uint16_t ax = 0x0500;
    // AX is an in/out operand because the BIOS call may leave a result in it.
    asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "memory", "cc");
}
// int 16h AH=00h takes the next keystroke out of the buffer.
void take_key() {
    uint16_t ax = 0x0000;
    // This service waits for a key when the buffer is empty, so callers only use it when a key is
    // known to be there.
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
}
uint16_t bios_ticks() {
    uint16_t ticks;
    // ES is saved, pointed at segment 40h through the output register, used to read the low word
    // of the BIOS tick count at offset 6Ch, and then restored.
    asm volatile("pushw %%es\n\tmovw $0x40, %0\n\tmovw %0, %%es\n\tmovw %%es:0x6c, %0\n\tpopw %%es"
                 : "=r"(ticks) : : "memory");
    return ticks;
}

// A count of zero compares nothing and gives true.
bool bytes_equal(const uint8_t* a, const uint8_t* b, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

void check_video_words() {
    pc_vram_write16(0x0100, 0xA1B2);
    // The word is little-endian: B2h at the lower offset, A1h at the next.
    check("word write and read", pc_vram_read16(0x0100) == 0xA1B2 && pc_vram_read8(0x0100) == 0xB2 &&
                                     pc_vram_read8(0x0101) == 0xA1);
    // Offsets are 16 bits, so the high byte of a word at FFFFh lands at offset 0.
    pc_vram_write16(0xFFFF, 0x1234);
    check("word at FFFFh wraps to offset 0",
          pc_vram_read8(0xFFFF) == 0x34 && pc_vram_read8(0x0000) == 0x12 && pc_vram_read16(0xFFFF) == 0x1234);
}

void check_video_fill() {
    // 8000h words are 10000h bytes, the whole 64 KB window; the check at 8001h also reads an odd
    // offset.
    pc_vram_fill16(0x0000, 0x3C3C, 0x8000);
    check("fill16 of 8000h words covers the whole window",
          pc_vram_read16(0x0000) == 0x3C3C && pc_vram_read16(0x8001) == 0x3C3C && pc_vram_read16(0xFFFE) == 0x3C3C);
    // A sentinel just past the fill: 50 words cover 0200h to 0263h, so 0264h must keep 7777h.
    pc_vram_write16(0x0264, 0x7777);
    pc_vram_fill16(0x0200, 0xA55A, 50);
    bool filled = true;
    for (uint16_t offset = 0x0200; offset < 0x0264; offset += 2) filled = filled && pc_vram_read16(offset) == 0xA55A;
    check("fill16 fills its words and no more", filled && pc_vram_read16(0x0264) == 0x7777);

    pc_vram_write16(0x0004, 0x7777);
    // Four words from FFFCh land at FFFCh, FFFEh, 0000h and 0002h; the sentinel at 0004h must
    // survive.
    pc_vram_fill16(0xFFFC, 0xBEEF, 4);
    check("fill16 wraps at the end of the segment",
          pc_vram_read16(0xFFFC) == 0xBEEF && pc_vram_read16(0xFFFE) == 0xBEEF && pc_vram_read16(0x0000) == 0xBEEF &&
              pc_vram_read16(0x0002) == 0xBEEF && pc_vram_read16(0x0004) == 0x7777);
    // From FFFDh the bytes go 22h, 11h, 22h, 11h, the last one wrapping to offset 0.
    pc_vram_fill16(0xFFFD, 0x1122, 2);
    check("fill16 from an odd offset across FFFFh",
          pc_vram_read8(0xFFFD) == 0x22 && pc_vram_read8(0xFFFE) == 0x11 && pc_vram_read8(0xFFFF) == 0x22 &&
              pc_vram_read8(0x0000) == 0x11);
    // Offset 0300h still holds 3C3Ch from the whole-window fill, so a zero count must not write
    // 5555h there.
    pc_vram_fill16(0x0300, 0x5555, 0);
    check("fill16 of no words writes nothing", pc_vram_read16(0x0300) != 0x5555);
}

void check_video_copies() {
    static const uint8_t pattern[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    uint8_t back[9];

    pc_vram_write8(0x0407, 0xEE);
    // Seven bytes reach offsets 0400h to 0406h; the sentinel at 0407h catches a copy rounded up to
    // whole words.
    pc_vram_copy_in(0x0400, pattern, 7);
    check("copy_in of an odd count stops at its last byte", pc_vram_read8(0x0406) == 7 && pc_vram_read8(0x0407) == 0xEE);
    pc_vram_copy_out(back, 0x0400, 7);
    check("copy_out returns what copy_in wrote", bytes_equal(back, pattern, 7));

    // The first five bytes (1 to 5) go to FFFBh to FFFFh and the last four (6 to 9) to 0000h to
    // 0003h.
    pc_vram_copy_in(0xFFFB, pattern, 9);
    check("copy_in wraps at the end of the segment",
          pc_vram_read8(0xFFFB) == 1 && pc_vram_read8(0xFFFF) == 5 && pc_vram_read8(0x0000) == 6 &&
              pc_vram_read8(0x0003) == 9);
    // Cleared so that a copy_out which skips bytes cannot pass on the earlier contents.
    for (uint8_t& byte : back) byte = 0;
    pc_vram_copy_out(back, 0xFFFB, 9);
    check("copy_out wraps at the end of the segment", bytes_equal(back, pattern, 9));

    pc_vram_write8(0x0503, 0xEE);
    // Three rows of three bytes: 1-3 at 0500h, 4-6 at 0600h, 7-9 at 0700h; 0503h lies past the
    // first row and must keep EEh.
    pc_vram_copy_in_rows(0x0500, pattern, 3, 3, 0x0100);
    check("copy_in_rows puts each row a stride below the one before",
          pc_vram_read8(0x0500) == 1 && pc_vram_read8(0x0502) == 3 && pc_vram_read8(0x0503) == 0xEE &&
              pc_vram_read8(0x0600) == 4 && pc_vram_read8(0x0702) == 9);
    // Row 0 (1, 2, 3) goes to FFFEh, FFFFh and 0000h; row 1 starts at FFFEh + 10h = 000Eh, so 6
    // lands at 0010h.
    pc_vram_copy_in_rows(0xFFFE, pattern, 3, 2, 0x0010);
    check("copy_in_rows wraps at the end of the segment",
          pc_vram_read8(0xFFFF) == 2 && pc_vram_read8(0x0000) == 3 && pc_vram_read8(0x000E) == 4 &&
              pc_vram_read8(0x0010) == 6);

    // The block moves must leave ES equal to DS, because compiled code expects that.
    check("ES is DS again after the block moves", read_es() == read_ds());
    check("FS holds the video segment", read_fs() == 0xA000);
}

// True when the rectangle of `rows` rows of `row_bytes` bytes, `stride` apart from
// `offset` on (wrapping at 64 KB), holds `source` row by row.
bool rectangle_holds(uint16_t offset, const uint8_t* source, uint16_t row_bytes, uint16_t rows,
                     uint16_t stride) {
    // Rows are stride apart and the offset is cut to 16 bits; the source is read straight on, row
    // after row.
    for (uint16_t row = 0; row < rows; ++row, offset = (uint16_t)(offset + stride)) {
        for (uint16_t column = 0; column < row_bytes; ++column) {
            if (pc_vram_read8((uint16_t)(offset + column)) != *source++) return false;
        }
    }
    return true;
}

// Each rectangle of a move where its own offset puts it, its bytes from the
// source's part for it.
bool planes_hold(uint16_t offset, const PcPlaneMove* planes, uint8_t count, const uint8_t* source,
                 uint16_t row_bytes, uint16_t rows, uint16_t stride) {
    // Each rectangle takes the next row_bytes * rows bytes of the source, in the order of the
    // moves.
    for (uint8_t k = 0; k < count; ++k, source += row_bytes * rows) {
        if (!rectangle_holds((uint16_t)(offset + planes[k].offset), source, row_bytes, rows, stride)) return false;
    }
    return true;
}

// The select of a move's last rectangle is the last byte its port received.
bool port_holds(uint8_t select) { return (pc_in8(sequencer_index) & 0x07) == select; }

void check_video_planes() {
    // 480 bytes is more than any case below uses (the largest is 33 rows of 2 bytes).
    static uint8_t source[4 * 40 * 3];
    // Since 7 is odd, i * 7 + 1 takes 256 different values in a row, so a copy shifted by any
    // amount up to 255 bytes fails the compare.
    for (uint16_t i = 0; i < sizeof source; ++i) source[i] = (uint8_t)(i * 7 + 1);
    // Offsets 0, 10h, 20h and 31h with selects 1 to 4; the last offset is odd.
    static const PcPlaneMove apart[4] = {{0x0000, 1}, {0x0010, 2}, {0x0020, 3}, {0x0031, 4}};

    // With 2-byte rows the first rectangle covers only 0900h and 0901h on its first row, so 0902h
    // must keep EEh.
    pc_vram_write8(0x0902, 0xEE);
    pc_vram_copy_in_planes(sequencer_index, apart, 4, 0x0900, source, 2, 3, 0x0100);
    check("copy_in_planes of 2-byte rows puts each rectangle at its offset, the selects out before",
          planes_hold(0x0900, apart, 4, source, 2, 3, 0x0100) && port_holds(4) && pc_vram_read8(0x0902) == 0xEE);
    // The same moves with 3-byte rows, which now do cover 0902h.
    pc_vram_copy_in_planes(sequencer_index, apart, 4, 0x0900, source, 3, 2, 0x0100);
    check("copy_in_planes of 3-byte rows", planes_hold(0x0900, apart, 4, source, 3, 2, 0x0100) && port_holds(4));
    pc_vram_copy_in_planes(sequencer_index, apart, 2, 0x2000, source, 2, 1, 0x0100);
    check("copy_in_planes of one row", planes_hold(0x2000, apart, 2, source, 2, 1, 0x0100) && port_holds(2));
    pc_vram_copy_in_planes(sequencer_index, apart, 1, 0x3000, source, 2, 32, 0x0100);
    // Both moves read from the start of the source; the second is placed 10h to the right, so its
    // rectangle does not overlap the first.
    pc_vram_copy_in_planes(sequencer_index, apart + 1, 1, 0x3000, source, 2, 33, 0x0100);
    check("copy_in_planes of 32 and of 33 rows",
          planes_hold(0x3000, apart, 1, source, 2, 32, 0x0100) &&
              planes_hold(0x3000, apart + 1, 1, source, 2, 33, 0x0100));

    // The third rectangle's second row is split at FFFFh; the fourth comes after it.
    static const PcPlaneMove wrapping[4] = {{0x0000, 1}, {0x0004, 2}, {0x001F, 3}, {0x0008, 4}};
    // Worked case: the base is FFD0h and the stride 10h, so the third rectangle sits at FFEFh; its
    // second row starts at FFFFh and gets source[10] and source[11], the second of them at 0000h.
    pc_vram_copy_in_planes(sequencer_index, wrapping, 4, 0xFFD0, source, 2, 2, 0x0010);
    check("copy_in_planes wraps a rectangle at the end of the segment and moves the rest",
          planes_hold(0xFFD0, wrapping, 4, source, 2, 2, 0x0010) && pc_vram_read8(0xFFFF) == source[10] &&
              pc_vram_read8(0x0000) == source[11] && port_holds(4));
    // Two rows with a stride of 8000h give rows times stride of 10000h: the second row of each
    // rectangle lies 8000h above its first.
    pc_vram_copy_in_planes(sequencer_index, wrapping, 4, 0x0000, source, 2, 2, 0x8000);
    check("copy_in_planes of a span past the segment",
          planes_hold(0x0000, wrapping, 4, source, 2, 2, 0x8000));
    pc_vram_write8(0x4000, 0xEE);
    // Three empty moves, one with no rectangles, one with no rows and one with no row bytes; none
    // may touch the sentinel at 4000h.
    pc_vram_copy_in_planes(sequencer_index, apart, 0, 0x4000, source, 2, 2, 0x0100);
    pc_vram_copy_in_planes(sequencer_index, apart, 4, 0x4000, source, 2, 0, 0x0100);
    pc_vram_copy_in_planes(sequencer_index, apart, 4, 0x4000, source, 0, 2, 0x0100);
    check("copy_in_planes of nothing writes nothing", pc_vram_read8(0x4000) == 0xEE);
    check("ES is DS again after the plane moves", read_es() == read_ds());
}

void check_ports() {
    // Colour 5 is set to 10, 20 and 30, all within the DAC's six bits.
    pc_out8(dac_write_index, 5);
    pc_out8(dac_data, 10);
    pc_out8(dac_data, 20);
    pc_out8(dac_data, 30);
    pc_out8(dac_read_index, 5);
    uint8_t red = pc_in8(dac_data), green = pc_in8(dac_data), blue = pc_in8(dac_data);
    check("DAC colour written and read back through the ports", red == 10 && green == 20 && blue == 30);

    // The word out sends the low byte (index 02h) to 3C4h and the high byte (0Ah) to 3C5h.
    pc_out16(sequencer_index, (uint16_t)(0x0A << 8 | map_mask));
    pc_out8(sequencer_index, map_mask);
    bool mask_set = (pc_in8(sequencer_data) & 0x0F) == 0x0A;
    check("16-bit out writes index and data", mask_set);
    // The word in reads the index in the low byte and the data in the high byte; the mask keeps
    // the index and the four map mask bits.
    check("16-bit in reads index and data", (pc_in16(sequencer_index) & 0x0FFF) == (0x0A << 8 | map_mask));
    // Restores the map mask to all four planes for the checks that follow.
    pc_out16(sequencer_index, (uint16_t)(0x0F << 8 | map_mask));

    bool seen_clear = false, seen_retrace = false;
    // Waits for a clear reading followed by a set one, which marks a retrace starting; the limit
    // on reads turns a stuck bit into a FAIL instead of a hang.
    for (uint32_t reads = 0; reads < 2000000 && !seen_retrace; ++reads) {
        bool retrace = (pc_in8(input_status) & vertical_retrace) != 0;
        if (!retrace) seen_clear = true;
        if (retrace && seen_clear) seen_retrace = true;
    }
    check("input status shows the start of a vertical retrace", seen_retrace);
    // First waits out any retrace already under way, so that the second call returns at the start
    // of a fresh retrace.
    pc_in8_until(input_status, vertical_retrace, 0);
    const uint8_t status = pc_in8_until(input_status, vertical_retrace, vertical_retrace);
    check("in8_until polls until its bits take the value and returns that read",
          (status & vertical_retrace) != 0 && (pc_in8(input_status) & vertical_retrace) != 0);
}

void check_keyboard() {
    while (pc_bios_key_waiting()) take_key();
    check("no key waiting in an empty buffer", !pc_bios_key_waiting());
    // A key whose scan code and character are both zero must still count as waiting.
    push_key(0x0000);
    check("a key whose code is 0 is seen waiting", pc_bios_key_waiting());
    // Asked a second time: testing for a key must not take it out of the buffer.
    check("the key stays in the buffer after the test", pc_bios_key_waiting());
    take_key();
    // Scan code 1Eh with character 61h.
    push_key(0x1E61);
    check("an ordinary key is seen waiting", pc_bios_key_waiting());
    take_key();
    check("the buffer is empty again", !pc_bios_key_waiting());
}

void check_processor() {
    pc_interrupts_off();
    bool off = (read_flags() & interrupt_flag) == 0;
    pc_interrupts_on();
    bool on = (read_flags() & interrupt_flag) != 0;
    check("cli and sti", off && on);
    // The two ends of the count range; the check passes as long as every call returns.
    pc_busy_loop(0);
    pc_busy_loop(10000);
    pc_busy_loop(0xFFFF);
    check("busy loops of 0, 10000 and 65535 counts return", true);
}

void check_memory() {
    static uint8_t in_bss;
    uint8_t on_stack = 0;
    // Both blocks are an even 98 bytes, so the alignment check also shows that the sizes are kept
    // even.
    uint8_t* first = (uint8_t*)pc_alloc(98);
    uint8_t* second = (uint8_t*)pc_alloc(98);
    check("blocks lie between the BSS and the stack",
          first != nullptr && first > &in_bss && second + 98 < &on_stack);
    check("blocks do not overlap", second >= first + 98);
    check("blocks are aligned", ((uintptr_t)first & 1) == 0 && ((uintptr_t)second & 1) == 0);
    // F000h bytes cannot fit between the BSS and the stack of one 64 KB segment.
    check("a block larger than the segment's room is refused", pc_alloc(0xF000) == nullptr);

    uint16_t count = 0;
    uint8_t* last = second;
    while (uint8_t* block = (uint8_t*)pc_alloc(98)) {
        // Writing the first and last byte of each block touches both of its ends.
        block[0] = 0x5A;
        block[97] = 0xA5;
        last = block;
        ++count;
    }
    // At least 36 blocks, 3528 bytes in all, must fit, and the last of them must end below this
    // frame's stack.
    check("allocation ends with null below the stack", count > 35 && last + 98 < &on_stack);
    check("and stays null", pc_alloc(98) == nullptr);
}

void check_block_functions() {
    static const uint8_t digits[8] = {'0', '1', '2', '3', '4', '5', '6', '7'};
    uint8_t bytes[12];
    memset(bytes, 'x', sizeof bytes);
    memcpy(bytes + 2, digits, 8);
    check("memset and memcpy", bytes[1] == 'x' && bytes_equal(bytes + 2, digits, 8) && bytes[10] == 'x');
    // Starting from "xx01234567xx", copying "01234567" two places up gives "xx0101234567"; a
    // forward byte copy would repeat "01".
    memmove(bytes + 4, bytes + 2, 8);  // overlapping, upwards
    static const uint8_t up[12] = {'x', 'x', '0', '1', '0', '1', '2', '3', '4', '5', '6', '7'};
    bool moved_up = bytes_equal(bytes, up, 12);
    // Copying positions 4 to 11 down to position 1 gives "x01234567567".
    memmove(bytes + 1, bytes + 4, 8);  // overlapping, downwards
    static const uint8_t down[12] = {'x', '0', '1', '2', '3', '4', '5', '6', '7', '5', '6', '7'};
    check("memmove of overlapping blocks, both ways", moved_up && bytes_equal(bytes, down, 12));
    // Bit 10 of FLAGS is the direction flag, which a backward copy may set.
    check("the direction flag is clear again", (read_flags() & 0x0400) == 0);
}

void check_pause() {
    uint16_t ticks = bios_ticks();
    // Starting on a tick boundary keeps the count from including a partly elapsed tick.
    while (bios_ticks() == ticks) {}
    uint16_t start = bios_ticks();
    pc_pause_ms(100);
    // The 16-bit subtraction stays correct when the tick count wraps.
    uint16_t elapsed = (uint16_t)(bios_ticks() - start);
    // 100 ms is 1.8 ticks of the 18.2 Hz timer.
    check("the 100 ms pause lets the timer tick", elapsed >= 1 && elapsed <= 10);
}

void check_output() {
    // Longer than the 512-byte buffer of a redirected output, with line ends inside.
    static const char line[] = "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz\n";
    // Each line is 73 bytes; ten of them make 730 bytes.
    for (int i = 0; i < 10; ++i) pc_write_stdout(line, sizeof line - 1);
    // Ten bytes: "two", two line ends and "lines" with no line end, which follows in the next
    // write.
    pc_write_stdout("two\n\nlines", 10);
    pc_write_stdout("\n", 1);
    pc_write_stderr("BCHECK: this line goes to standard error\n", 41);
}

// int 16h AH=00h through platform.h: keys come out whole and in order.
void check_key_reads() {
    while (pc_bios_key_waiting()) take_key();
    push_key(0x1E61);
    push_key(0x3B00);
    // Each result holds the scan code in the high byte and the character in the low byte.
    const uint16_t first = pc_bios_read_key();
    const uint16_t second = pc_bios_read_key();
    check("read_key returns scan code and character, in order", first == 0x1E61 && second == 0x3B00);
    check("read_key takes the keys out of the buffer", !pc_bios_key_waiting());
}

// The dword at 0040:006Ch: its low word is what the BIOS counts, and it moves
// on at the timer's rate.
void check_ticks() {
    const uint32_t ticks = pc_bios_ticks();
    // The low word may have moved on by one tick between the two reads.
    check("bios_ticks is the BIOS's count", (uint16_t)ticks == bios_ticks() || (uint16_t)(ticks + 1) == bios_ticks());
    // Waits for a tick edge so that the 550 ms pause starts on a boundary.
    while (pc_bios_ticks() == ticks) {}
    const uint32_t start = pc_bios_ticks();
    pc_pause_ms(550);
    const uint32_t elapsed = pc_bios_ticks() - start;
    // 550 ms is 10.0 ticks of the 18.2 Hz timer.
    check("bios_ticks counts 18.2 a second", elapsed >= 9 && elapsed <= 11);
}

// pc_wait_vertical_retrace returns in a retrace, and two waits are a frame
// apart: far fewer than the 18.2 Hz timer's ticks of a second make 70 waits.
void check_retrace_wait() {
    // Run while mode 13h is set, so the retrace and status bits belong to the graphics timing.
    pc_wait_vertical_retrace();
    check("the retrace wait returns in a vertical retrace", (pc_in8(input_status) & vertical_retrace) != 0);
    uint32_t start = pc_bios_ticks();
    // Waits for a tick edge, as check_pause does.
    while (pc_bios_ticks() == start) {}
    start = pc_bios_ticks();
    for (int frame = 0; frame < 70; ++frame) pc_wait_vertical_retrace();
    const uint32_t elapsed = pc_bios_ticks() - start;
    // 70 frames at 70.086 Hz: one second, 18 or 19 ticks.
    check("70 retrace waits take a second at 70 Hz", elapsed >= 17 && elapsed <= 20);
}

// Registered by program_main; printing FAIL here lets the test spot a handler that runs after
// pc_abort.
void farewell() { print("FAIL the exit handler ran after pc_abort\n"); }

}  // namespace

int program_main() {
    check("static constructors ran before the program", initialised_at_start == 0x1235);
    check("exit handler registered", pc_atexit(farewell) == 0);
    // A second registration is expected to return nonzero.
    check("a second exit handler is refused", pc_atexit(farewell) != 0);
    // The video, port and retrace checks need graphics mode 13h; text mode comes back before the
    // keyboard checks and the output.
    pc_bios_set_mode(mode_13h);
    check_video_words();
    check_video_fill();
    check_video_copies();
    check_video_planes();
    check_ports();
    check_retrace_wait();
    check_processor();
    pc_bios_set_mode(text_mode);
    check_keyboard();
    check_key_reads();
    check_ticks();
    check_memory();
    check_block_functions();
    check_pause();
    check_output();
    print(failures == 0 ? "all checks passed\n" : "some checks FAILED\n");
    // Exit status 3, which the end-to-end test expects to see.
    pc_abort(abort_status);
}
