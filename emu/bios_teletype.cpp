/*
 * Writes DOS console bytes into the 80x25 text buffer as the BIOS teletype would, using a
 * TextCursor the caller owns. bios_teletype works on a copy of the cursor, and line_feed either
 * moves that copy down a row or scrolls the character and attribute planes up. bios_set_cursor
 * then stores the final cell in the cursor and in CRTC 0Eh/0Fh together. dos_console_put sits in
 * front of it and turns a tab into repeated spaces.
 */
#include "emu/bios_teletype.h"

#include "emu/bios.h"
#include "emu/vga.h"

namespace emu {

namespace {
constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kSpace = 0x20;
constexpr int kTabStop = 8;
constexpr int kCharacterPlane = 0;
constexpr int kAttributePlane = 1;

// Cells are words in the text buffer: character at the even offset (plane 0),
// attribute beside it (plane 1).
uint16_t cell_offset(int row, int column) { return static_cast<uint16_t>(2 * (row * text::kColumns + column)); }

// Rows are copied in increasing order, so each source row is read before anything overwrites it.
// Only planes 0 and 1 move, so the font in plane 2 is untouched.
void scroll_up(VideoMemory& vram) {
    for (int row = 1; row < text::kRows; ++row) {
        for (int column = 0; column < text::kColumns; ++column) {
            uint16_t from = cell_offset(row, column), to = cell_offset(row - 1, column);
            vram.set_plane_byte(kCharacterPlane, to, vram.plane_byte(kCharacterPlane, from));
            vram.set_plane_byte(kAttributePlane, to, vram.plane_byte(kAttributePlane, from));
        }
    }
    // The freed bottom row gets the same blank the mode set leaves: a space in attribute 07h.
    for (int column = 0; column < text::kColumns; ++column) {
        uint16_t at = cell_offset(text::kRows - 1, column);
        vram.set_plane_byte(kCharacterPlane, at, kSpace);
        vram.set_plane_byte(kAttributePlane, at, bios::kTextAttribute);
    }
}

void line_feed(Vga& vga, TextCursor& cursor) {
    // On the last row the cursor keeps its row and the text moves under it instead.
    if (cursor.row + 1 < text::kRows) {
        ++cursor.row;
    } else {
        scroll_up(vga.vram);
    }
}
}  // namespace

void bios_set_cursor(Vga& vga, TextCursor& cursor, int row, int column) {
    cursor.row = row;
    cursor.column = column;
    auto location = static_cast<uint16_t>(row * text::kColumns + column);
    vga.crtc.set_reg(crtc::kCursorLocationHigh, static_cast<uint8_t>(location >> 8));
    vga.crtc.set_reg(crtc::kCursorLocationLow, static_cast<uint8_t>(location));
}

void bios_teletype(Vga& vga, TextCursor& cursor, uint8_t character) {
    // Bell returns before the write-back, so it leaves both the cursor and the CRTC registers
    // exactly as they were.
    TextCursor next = cursor;
    switch (character) {
        case kBell:
            return;
        case kBackspace:
            if (next.column > 0) --next.column;
            break;
        case kCarriageReturn:
            next.column = 0;
            break;
        case kLineFeed:
            line_feed(vga, next);
            break;
        default:
            // Only the character plane is written, so the cell keeps its old attribute. At column
            // 79 the step gives 80 == kColumns, which wraps to column 0 of the next row.
            vga.vram.set_plane_byte(kCharacterPlane, cell_offset(next.row, next.column), character);
            if (++next.column == text::kColumns) {
                next.column = 0;
                line_feed(vga, next);
            }
            break;
    }
    // The CRTC location is row * 80 + column: row 3, column 5 gives 245 = 00F5h, stored as 00h
    // high and F5h low.
    bios_set_cursor(vga, cursor, next.row, next.column);
}

void dos_console_put(Vga& vga, TextCursor& cursor, uint8_t character) {
    if (character != kTab) return bios_teletype(vga, cursor, character);
    // The do-loop always writes at least one space. A tab at column 3 writes five spaces and stops
    // at 8. A tab at column 8 goes on to 16. A tab at column 79 wraps to column 0 and stops there.
    do {
        bios_teletype(vga, cursor, kSpace);
    } while (cursor.column % kTabStop != 0);
}

}  // namespace emu
