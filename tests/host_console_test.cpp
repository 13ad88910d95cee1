// What a DOS console shows for the bytes a program writes.
#include <gtest/gtest.h>

#include <string>

#include "host/console.h"

namespace {

std::string shown(std::string_view bytes) {
    host::ConsoleText console;
    console.write(bytes);
    return console.text();
}

TEST(HostConsole, ControlCharactersMoveTheCursorAsTheTeletypeDoes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"line feed keeps the column", "ab\ncd", "ab\n  cd"},
        {"carriage return and line feed", "ab\r\ncd", "ab\ncd"},
        {"carriage return overwrites", "abc\rX", "Xbc"},
        {"backspace moves back without erasing", "abc\b\bX", "aXc"},
        {"backspace stops at column 0", "\n\b\bX", "\nX"},
        {"bell shows nothing", "a\ab", "ab"},
        {"tab to the next multiple of 8", "a\tb\tc", "a       b       c"},
        {"blank rows above kept, below dropped", "\n\nx\n\n", "\n\nx"},
        {"other bytes show as ?", std::string("a\x01\xB0z"), "a??z"},
        {"the 81st column is the next row", std::string(80, '-') + "x", std::string(80, '-') + "\nx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.bytes), c.text) << c.name;
    }
}

// The show's banner as DOS prints it, in pieces as the program writes it: its
// line feeds carry no carriage return, and the backspace at the start of its
// second text steps back from where the first line ended.
TEST(HostConsole, TheBannerGoesOnFromWhereEachLineEnded) {
    host::ConsoleText console;
    console.write("ZEVAZ invite you to the first RIDEDUR PC party\n\n");
    console.write("\b**************** ZOREZEZI RUZUZ ORID *************************\n");
    console.write("\n          See you in ZIZORAVU, 24-26th March!\n");
    const std::string first = "ZEVAZ invite you to the first RIDEDUR PC party";  // 46 columns
    const std::string stars = "**************** ZOREZEZI RUZUZ ORID *************************";
    // The stars start one column left of where the first line ended and wrap
    // after column 79; the last line starts 10 columns right of where they end.
    const int stars_from = 45;
    const int first_part = 80 - stars_from;
    const int rest = static_cast<int>(stars.size()) - first_part;
    EXPECT_EQ(console.text(), first + "\n\n" + std::string(stars_from, ' ') + stars.substr(0, first_part) +
                                  "\n" + stars.substr(first_part) + "\n\n" + std::string(rest + 10, ' ') +
                                  "See you in ZIZORAVU, 24-26th March!");
}

}  // namespace
