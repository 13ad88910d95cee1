// Program flow: start-up, the script, shutdown, and the banner at exit.
#include "platform/platform.h"
#include "show/show.h"

namespace {

constexpr int16_t kMode320x200 = 0;      // unchained 320x200, every row shown twice
constexpr int16_t kLogicalWidth = 812;   // rounded down to 808 pixels: 202 bytes a row
constexpr int16_t kSplitLine = 136;      // the backdrop's 64 rows below it
constexpr int16_t kPageHeight = 220;     // asked for; the split screen makes it 130
constexpr uint16_t kFadedColours = 255;  // 0-254: one PaletteBlock; 255 stays white

constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;

constexpr uint8_t kOutOfMemoryStatus = 1;
constexpr char kOutOfMemoryMessage[] = "Not enough memory for the letters.\n";

constexpr char kBannerFirst[] = "ZEVAZ invite you to the first RIDEDUR PC party\n\n";
constexpr char kBannerSecond[] = "\b**************** ZOREZEZI RUZUZ ORID *************************\n";
constexpr char kBannerThird[] = "\n          See you in ZIZORAVU, 24-26th March!\n";
constexpr uint16_t kBannerPauseMs = 100;

template <size_t N>
void write_stdout(const char (&text)[N]) {
    pc_write_stdout(text, N - 1);
}

// The letters are the one thing the program allocates, before the display is
// touched: without them it stops at once, leaving the screen as it was.
[[noreturn]] void out_of_memory() {
    pc_write_stderr(kOutOfMemoryMessage, sizeof kOutOfMemoryMessage - 1);
    pc_abort(kOutOfMemoryStatus);
}

}  // namespace

PlanarBitmap* glyph_bitmaps[kGlyphCount];

void convert_glyphs() {
    for (int k = 0; k < kGlyphCount; ++k) {
        glyph_bitmaps[k] = static_cast<PlanarBitmap*>(pc_alloc(kGlyphBytes));
        if (!glyph_bitmaps[k]) out_of_memory();
    }
    for (int k = 0; k < kGlyphCount; ++k) {
        if (k == kUnusedGlyph) continue;  // no page shows the digit 5
        mx_linear_to_planar(glyph_source(k), glyph_bitmaps[k]);
    }
}

void load_palette_table() {
    pc_out8(kDacWriteIndex, 0);
    for (int i = 0; i < kPaletteBytes; ++i) pc_out8(kDacData, palette_table[i]);
}

void play_script() {
    do {
        for (const ScriptPage& page : script_pages) run_page(page);
    } while (!key_waiting());
}

void print_farewell() {
    write_stdout(kBannerFirst);
    pc_pause_ms(kBannerPauseMs);
    write_stdout(kBannerSecond);
    write_stdout(kBannerThird);
}

int program_main() {
    convert_glyphs();
    pc_atexit(print_farewell);
    mx_set_mode(kMode320x200, kLogicalWidth);
    // Letters near the end of a logical row run on into the start of the next
    // one, where the display shows them once the scroll has passed max_start_x.
    mx_allow_wrapping = 1;
    mx_set_split_screen(kSplitLine);
    mx_set_double_buffer(kPageHeight);
    load_palette_table();
    mx_get_palette(&saved_palette, kFadedColours, 0);
    fade_out();  // on a black screen: nothing shows, but the steps are taken
    draw_backdrop();
    fade_in();
    play_script();
    fade_out();
    mx_text_mode();
    return 0;
}
