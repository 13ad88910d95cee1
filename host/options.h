// The command line of the scroller program.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class RecordKind { none, mp4, gif, folder };

struct Options {
    bool help = false;
    bool headless = false;        // --headless, or implied by --record / --screenshot
    std::string record_path;      // --record FILE
    RecordKind record_kind = RecordKind::none;
    std::string screenshot_path;  // --screenshot FILE.png
    std::optional<double> screenshot_at;  // --at SECONDS
    std::optional<double> key_at;         // --key-at SECONDS
    std::optional<double> length;         // --length SECONDS
    bool stats = false;
    bool scanlines = false;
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

// When a headless run presses its key unless --key-at says otherwise: a time
// inside the script's last page.
double default_key_time_seconds();

}  // namespace host
