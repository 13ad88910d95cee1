// The command line of the host program: one table of options (options.cpp)
// from which the parser and --help both come.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/session.h"

namespace host {

struct RecordFormat;

struct Options {
    bool help = false;
    bool headless = false;        // --headless, or implied by --record / --screenshot
    std::string record_path;      // --record FILE
    const RecordFormat* record_format = nullptr;  // null: no recording
    std::string screenshot_path;  // --screenshot FILE.png
    std::string trace_path;       // --trace FILE.csv
    std::optional<double> screenshot_at;  // --at SECONDS
    std::optional<double> key_at;         // --key-at SECONDS
    std::optional<double> length;         // --length SECONDS
    bool stats = false;
    bool scanlines = false;
    bool inspector = false;       // --inspector: the screenshot is the inspector's picture
    std::string machine;          // --machine NAME; empty: the default profile
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
    bool ok() const { return error.empty(); }
};

// args excludes the program name. Folders given to --record must exist;
// the check looks at the file system.
ParseResult parse_options(const std::vector<std::string>& args);

std::string help_text();

// The machine the options choose.
const emu::Profile& chosen_profile(const Options& options);

// When a headless run presses its key unless --key-at says otherwise (the
// program's setting); none: it presses no key.
std::optional<double> default_key_seconds();

// The session the options ask for: the machine, the key (--key-at, or the
// default time when `press_default_key`) and the time limit (--length).
SessionSettings session_settings(const Options& options, bool press_default_key);

}  // namespace host
