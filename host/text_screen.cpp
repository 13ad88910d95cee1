#include "host/text_screen.h"

#include "emu/bios.h"
#include "emu/bios_teletype.h"

namespace host {

namespace {
// Cells are words in the text buffer: the character at the even offset, which
// odd/even addressing puts in plane 0, its attribute in plane 1.
constexpr int kCharacterPlane = 0;
constexpr int kCellBytes = 2;
constexpr char kFirstPrintable = 0x20, kLastPrintable = 0x7E;
}  // namespace

std::string text_screen(const emu::Machine& machine) {
    if (machine.bios_mode() != emu::bios::kModeText80x25) return {};
    std::string text;
    size_t kept = 0;  // the length up to the last row with a character
    for (int row = 0; row < emu::text::kRows; ++row) {
        std::string line;
        for (int column = 0; column < emu::text::kColumns; ++column) {
            auto offset = static_cast<uint16_t>(kCellBytes * (row * emu::text::kColumns + column));
            char c = static_cast<char>(machine.plane_byte(kCharacterPlane, offset));
            line += c == 0 ? ' ' : (c >= kFirstPrintable && c <= kLastPrintable ? c : '?');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        if (row > 0) text += '\n';
        text += line;
        if (!line.empty()) kept = text.size();
    }
    text.resize(kept);
    return text;
}

}  // namespace host
