#include "host/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include "emu/machine.h"

namespace host {
namespace {

// The machine counts time in picoseconds in 64 bits: a little over 106 days.
// Times are held to 9,000,000 s (104 days), which leaves room for the
// arithmetic done near them (a refresh or a few seconds more). A time beyond
// that is refused rather than taken to mean "never".
constexpr long long kLongestSeconds = 9'000'000;
static_assert(kLongestSeconds < std::numeric_limits<emu::Picoseconds>::max() / emu::kPicosecondsPerSecond - 86'400);

bool ends_with(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    std::string_view tail = text.substr(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// A number of seconds: a plain decimal, finite, not negative.
std::optional<double> parse_seconds(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value < 0.0) return std::nullopt;
    return value;
}

std::optional<RecordKind> record_kind_of(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return RecordKind::folder;
    if (ends_with(path, ".mp4")) return RecordKind::mp4;
    if (ends_with(path, ".gif")) return RecordKind::gif;
    return std::nullopt;
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    ParseResult run() {
        while (result_.ok() && next_ < args_.size()) option(args_[next_++]);
        if (result_.ok()) check_combinations();
        return result_;
    }

private:
    void fail(const std::string& message) {
        if (result_.ok()) result_.error = message;
    }

    // The option's value: "--name=value" or the next argument.
    std::optional<std::string> value(const std::string& name, const std::optional<std::string>& inline_value) {
        if (inline_value) return inline_value;
        if (next_ >= args_.size()) {
            fail(name + " needs a value");
            return std::nullopt;
        }
        return args_[next_++];
    }

    void seconds(const std::string& name, const std::optional<std::string>& inline_value,
                 std::optional<double>& target) {
        auto text = value(name, inline_value);
        if (!text) return;
        auto number = parse_seconds(*text);
        if (!number) {
            fail(name + ": '" + *text + "' is not a number of seconds (0 or more)");
            return;
        }
        if (*number > kLongestSeconds) {
            fail(name + ": '" + *text + "' is past the emulated clock's range (at most " +
                 std::to_string(kLongestSeconds) + " s)");
            return;
        }
        target = number;
    }

    void flag(const std::string& name, const std::optional<std::string>& inline_value, bool& target) {
        if (inline_value) {
            fail(name + " takes no value");
            return;
        }
        target = true;
    }

    void option(const std::string& arg) {
        std::string name = arg;
        std::optional<std::string> inline_value;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        Options& o = result_.options;
        if (name == "--help" || name == "-h") {
            flag(name, inline_value, o.help);
        } else if (name == "--headless") {
            flag(name, inline_value, o.headless);
        } else if (name == "--stats") {
            flag(name, inline_value, o.stats);
        } else if (name == "--scanlines") {
            flag(name, inline_value, o.scanlines);
        } else if (name == "--key-at") {
            seconds(name, inline_value, o.key_at);
        } else if (name == "--length") {
            seconds(name, inline_value, o.length);
        } else if (name == "--at") {
            seconds(name, inline_value, o.screenshot_at);
        } else if (name == "--record") {
            record(name, inline_value);
        } else if (name == "--screenshot") {
            screenshot(name, inline_value);
        } else if (name == "--machine") {
            machine(name, inline_value);
        } else {
            fail("unknown option '" + arg + "' (see --help)");
        }
    }

    void record(const std::string& name, const std::optional<std::string>& inline_value) {
        auto path = value(name, inline_value);
        if (!path) return;
        auto kind = record_kind_of(*path);
        if (!kind) {
            fail(name + ": '" + *path + "' is neither a .mp4 or .gif file nor an existing folder");
            return;
        }
        result_.options.record_path = *path;
        result_.options.record_kind = *kind;
    }

    void screenshot(const std::string& name, const std::optional<std::string>& inline_value) {
        auto path = value(name, inline_value);
        if (!path) return;
        if (!ends_with(*path, ".png")) {
            fail(name + ": '" + *path + "' is not a .png file name");
            return;
        }
        result_.options.screenshot_path = *path;
    }

    void machine(const std::string& name, const std::optional<std::string>& inline_value) {
        auto profile = value(name, inline_value);
        if (!profile) return;
        if (!emu::find_profile(*profile)) {
            fail(name + ": unknown machine '" + *profile + "' (see --help for the list)");
            return;
        }
        result_.options.machine = *profile;
    }

    void check_combinations() {
        Options& o = result_.options;
        if (!o.screenshot_path.empty() && !o.screenshot_at) fail("--screenshot needs --at SECONDS");
        if (o.screenshot_at && o.screenshot_path.empty()) fail("--at needs --screenshot FILE.png");
        if (!o.record_path.empty() || !o.screenshot_path.empty()) o.headless = true;
    }

    const std::vector<std::string>& args_;
    size_t next_ = 0;
    ParseResult result_;
};

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args) { return Parser(args).run(); }

// Without a key the show plays its script for ever, so a headless run presses
// one inside the last page: the show then ends that page after the frame under
// way, fades out and prints its banner, having played every page once.
//
// In the show's mode the display refreshes at 70.086 Hz and a frame of the
// script takes two refreshes (one retrace wait before erasing, one in the
// start-address change). Start-up (two retrace waits, a fade of 15 steps, the
// backdrop drawn pixel by pixel, a fade of 15 steps) takes about 35 refreshes
// plus the drawing time. Pages 1-12 run 7,983 frames plus one retrace wait at
// each page start: 15,978 refreshes; page 13 runs 426 frames, 852 refreshes,
// 12.2 s. Page 13 thus starts about 228.5 s after power-on plus the time the
// backdrop takes to draw; on the emulated machines it runs from 229.1 s to
// 241.0 s (fast) and from 229.4 s to 241.5 s (386). The key goes in the middle,
// about six seconds clear of either end.
double default_key_time_seconds() { return 235.0; }

std::string help_text() {
    std::ostringstream s;
    s << "Usage: scroller [OPTION]...\n"
         "Plays the bouncing-letter scroller on an emulated VGA PC: in a window when there\n"
         "is a display, or headless.\n"
         "\n"
         "In the window, any key ends the show after the script's run in progress; the\n"
         "text screen with the banner then stays until another key or the window's close.\n"
         "Alt+Enter toggles full screen, Ctrl+F5 saves a PNG screenshot in the current\n"
         "folder; closing the window ends the show at once.\n"
         "\n"
         "Options:\n"
         "  --headless          run without a window, as fast as the host allows; a key is\n"
         "                      pressed inside the last page (at " << default_key_time_seconds()
      << " s) so the script\n"
         "                      plays once through\n"
         "  --record FILE       record every refresh (implies --headless): FILE.mp4 (H.264\n"
         "                      through ffmpeg, each distinct picture once at its own\n"
         "                      time), FILE.gif, or an existing folder (one indexed PNG\n"
         "                      per refresh, frame-000000.png on); it goes on three seconds\n"
         "                      after the show, on the text screen with the banner\n"
         "  --screenshot FILE.png --at SECONDS\n"
         "                      save the refresh on screen at that virtual time (implies\n"
         "                      --headless); after the show, the 720x400 text screen\n"
         "  --scanlines         images keep every scan line (320x400 in the show's mode)\n"
         "                      instead of one per pixel row (320x200)\n"
         "  --key-at SECONDS    press a key at that virtual time instead\n"
         "  --length SECONDS    stop the machine after that much virtual time (the banner\n"
         "                      is still printed)\n"
         "  --stats             print on stderr the refreshes scanned out (or, headless\n"
         "                      without --record or --screenshot, only counted: no\n"
         "                      pictures are made), virtual and wall seconds\n"
         "  --machine NAME      the emulated machine (default: " << emu::default_profile().name
      << "):\n";
    for (const emu::Profile& p : emu::machine_profiles()) {
        s << "                        " << p.name << ": " << p.description << "\n";
    }
    s << "  --help              show this help\n"
         "\n"
         "SECONDS are virtual seconds since the machine's power-on, a decimal number from\n"
         "0 to " << kLongestSeconds << " (about 104 days, within the emulated clock's range).\n"
         "\n"
         "Ctrl+C (or a TERM signal) during a headless run ends the show at once; a\n"
         "recording keeps what it holds so far. A failed write ends a recording: a video\n"
         "or GIF is then not kept at all, while a folder keeps the pictures written\n"
         "before the failure (the message says how many).\n"
         "\n"
         "Exit status: 0 when the show ran, 1 on a run-time failure (no display, a failed\n"
         "write, also of standard output), 2 on a bad command line, 128 plus the signal's\n"
         "number when a signal ended it (130 for Ctrl+C, 143 for TERM).\n";
    return s.str();
}

}  // namespace host
