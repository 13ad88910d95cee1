// What the runner knows of the program it runs on the emulated PC: its name
// (the command's, and the first word of every message), its window's title,
// its entry, what --help says it is, and when a headless run presses its key.
// mx_add_program writes program_info() for each program (program_info.cpp.in):
// everything the runner says about the program comes from there.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace host {

struct ProgramInfo {
    const char* name;     // "scroller"
    const char* title;    // the window's title
    int (*entry)();       // the program's entry, run on the emulated PC
    const char* summary;  // what --help says the program is, after "Plays "
    // When a headless run presses its key (the space bar) unless --key-at
    // says otherwise, in virtual seconds; negative: no key.
    double headless_key_seconds;
};

// The program this runner runs (defined by the program's generated source).
const ProgramInfo& program_info();

// One line on stderr: "<name>: " and the formatted text, then a line feed.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
