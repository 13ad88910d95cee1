// What the host program knows of the program it runs on the emulated PC: its
// name (the command's, and the first word of every message), its window's
// title, its entry, and when a headless run presses its key. Everything the
// host says about the show comes from here.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "emu/machine.h"

namespace host {

struct ProgramInfo {
    const char* name;   // "scroller"
    const char* title;  // the window's title
    int (*entry)();     // the program's entry, run on the emulated PC
    // When a headless run presses its key unless --key-at says otherwise, in
    // virtual seconds, on the machine `profile`.
    double (*default_key_seconds)(const emu::Profile& profile);
    // A line of --help after "Plays " describing the program.
    const char* summary;
};

// The program this host runs.
const ProgramInfo& program_info();

// One line on stderr: "<name>: " and the formatted text, then a line feed.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
