// The text screen read back as text, as the web page shows the banner.
#include <gtest/gtest.h>

#include <string>

#include "emu/bios.h"
#include "emu/machine.h"
#include "host/text_screen.h"

namespace {

// Each case starts a fresh machine in the 80x25 text mode, writes its bytes through the console
// and reads the screen back: a bare line feed keeps the column ("ab\ncd" gives "ab" over "  cd"),
// bytes below 0x20 or above 0x7E read as '?', blank rows after the last written one are dropped,
// and an 81st character wraps to the next row.
TEST(HostTextScreen, ShowsWhatTheConsoleWroteRowByRow) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"line feed keeps the column", "ab\ncd", "ab\n  cd"},
        {"carriage return and line feed", "ab\r\ncd", "ab\ncd"},
        {"backspace moves back without erasing, not past column 0", "\b\babc\b\bX", "aXc"},
        {"blank rows above kept, below dropped", "\r\n\r\nx\r\n\r\n", "\n\nx"},
        {"bytes outside printable ASCII", std::string("a\x01\xB0z"), "a??z"},
        {"the ends of printable ASCII and their neighbours", std::string("a\x1F b~\x7F"), "a? b~?"},
        {"the last row", std::string(24, '\n') + "z", std::string(24, '\n') + "z"},
        {"the 81st column is the next row", std::string(80, '-') + "x", std::string(80, '-') + "\nx"},
    };
    for (const Case& c : cases) {
        emu::Machine machine;
        machine.bios_set_mode(emu::bios::kModeText80x25);
        machine.console_write(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(host::text_screen(machine), c.text) << c.name;
    }
}

// A new machine's console text reads back without any mode being set, while after
// bios_set_mode(0x13) the same machine reads back as the empty string.
TEST(HostTextScreen, NothingInAGraphicsMode) {
    emu::Machine machine;
    machine.console_write("abc", 3);
    EXPECT_EQ(host::text_screen(machine), "abc");
    machine.bios_set_mode(0x13);
    EXPECT_EQ(host::text_screen(machine), "");
}

}  // namespace
