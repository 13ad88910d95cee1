/*
 * Turns the runner's command-line arguments into an Options value and builds the --help text, both
 * from the same table of option entries. Each entry ties a name to a bool to set, a seconds field
 * to fill, or a function that checks and stores a text value. Parser walks the arguments in order
 * and finds each one's entry. std::visit then picks the apply overload for that entry's kind of
 * target, and the options' combinations are checked once every argument is taken. session_settings
 * then turns the parsed options and the program's own description into the settings for a run.
 */
#include "host/options.h"

#include <cstdlib>
#include <limits>
#include <sstream>
#include <string_view>
#include <variant>

#include "emu/machine.h"
#include "host/program_info.h"
#include "host/recorder.h"

namespace host {
namespace {

// The machine counts time in picoseconds in 64 bits: a little over 106 days.
// Times are held to 9,000,000 s (104 days), which leaves room for the
// arithmetic done near them (a refresh or a few seconds more). A time beyond
// that is refused rather than taken to mean "never".
constexpr long long kLongestSeconds = 9'000'000;
// Even with a day's seconds to spare, the longest time still fits in picoseconds, so sums near the
// limit cannot overflow.
static_assert(kLongestSeconds < std::numeric_limits<emu::Picoseconds>::max() / emu::kPicosecondsPerSecond - 86'400);

// --help: option names in a column this wide, their help to the right, lines
// at most this long.
constexpr size_t kHelpColumn = 22;
// Help text beside the column is wrapped to kHelpWidth - kHelpColumn, that is 58 characters.
constexpr size_t kHelpWidth = 80;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal as --help promises it: digits with at most one point among
// or around them, then perhaps an exponent ("12", "0.5", ".5", "5.", "1e-3",
// "2E+2"). No sign, no hexadecimal, no "inf" or "nan", no spaces.
bool plain_decimal(std::string_view text) {
    size_t i = 0, digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i) ++digits;
    }
    // The digit count covers both sides of the point: ".5" and "5." pass, while "." alone or an
    // empty text fails here.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent_digits = 0;
        for (; i < text.size() && is_digit(text[i]); ++i) ++exponent_digits;
        // An 'e' must be followed by at least one digit after its optional sign, so "1e" and "1e+"
        // fail.
        if (exponent_digits == 0) return false;
    }
    // Anything left over, such as a second point, a space or a trailing letter, leaves i short of
    // the end and fails.
    return i == text.size();
}

// A number of seconds: a plain decimal, so never negative. A value too small
// for a double is the nearest one it holds (0 at the least); one too large is
// infinity, which the range check refuses.
std::optional<double> parse_seconds(const std::string& text) {
    if (!plain_decimal(text)) return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

// --- What an option's value does ------------------------------------------------
//
// A flag sets a bool; a time sets a number of seconds; a text is checked and
// kept by a function that returns what is wrong with it (empty: nothing).

using Flag = bool Options::*;
using Seconds = std::optional<double> Options::*;
using Text = std::string (*)(Options& options, const std::string& value);

// record_format_of chooses the format from the path; the path and the format are stored together
// and only when a format is found.
std::string record_value(Options& options, const std::string& path) {
    const RecordFormat* format = record_format_of(path);
    if (!format) return record_path_error(path);
    options.record_path = path;
    options.record_format = format;
    return {};
}

// Only the extension is checked here; whether the file can be written is found out later.
std::string screenshot_value(Options& options, const std::string& path) {
    if (!has_extension(path, ".png")) return "'" + path + "' is not a .png file name";
    options.screenshot_path = path;
    return {};
}

std::string trace_value(Options& options, const std::string& path) {
    if (!has_extension(path, ".csv")) return "'" + path + "' is not a .csv file name";
    options.trace_path = path;
    return {};
}

// The name is checked against the profiles now, so that chosen_profile's later lookup of it
// succeeds.
std::string machine_value(Options& options, const std::string& name) {
    if (!emu::find_profile(name)) return "unknown machine '" + name + "' (see --help for the list)";
    options.machine = name;
    return {};
}

// The alternative held in target decides which Parser::apply overload handles the option and
// whether it takes a value.
struct OptionEntry {
    std::string_view name;
    std::string_view alias;   // another name ("-h"), not shown in --help
    std::string_view usage;   // what follows the name in --help ("FILE"); empty for a flag
    // "--at" has an empty help, so it is documented only through --screenshot's usage text.
    std::string help;         // its text in --help ("\n" starts a line); empty: not listed
    std::variant<Flag, Seconds, Text> target;
};

// With three formats whose help texts are a, b and c this gives "a, b, or c"; with two it gives
// "a, or b".
std::string record_help() {
    std::string formats;
    const auto all = record_formats();
    for (size_t i = 0; i < all.size(); ++i) {
        if (i > 0) formats += i + 1 == all.size() ? ", or " : ", ";
        formats += all[i].help;
    }
    return "record every refresh (implies --headless): " + formats +
           "; it goes on three seconds after the program has ended, on the screen it leaves";
}

std::string machine_help() {
    std::string help = "the emulated machine (default: ";
    help.append(emu::default_profile().name).append("):");
    // Each profile starts a line with two spaces, which put_help keeps as it is instead of
    // wrapping it.
    for (const emu::Profile& p : emu::machine_profiles()) help.append("\n  ").append(p.name).append(": ").append(p.description);
    return help;
}

// Default stream formatting, up to 6 significant digits: 2.5 gives "2.5" and 10 gives "10".
std::string number(double value) {
    std::ostringstream s;
    s << value;
    return s.str();
}

// Every option, in the order --help lists them. A new option is one entry here.
std::vector<OptionEntry> option_table() {
    const double key_seconds = program_info().headless_key_seconds;
    // A negative headless_key_seconds stands for no default key press.
    const std::string key = key_seconds < 0 ? "no key is pressed unless --key-at says when"
                                            : "a key is pressed at " + number(key_seconds) + " s";
    return {
        {"--headless", "", "", "run without a window, as fast as the host allows; " + key, &Options::headless},
        {"--record", "", "FILE", record_help(), record_value},
        {"--screenshot", "", "FILE.png --at SECONDS",
         "save the refresh on screen at that virtual time (implies --headless); after the program has "
         "ended, the 720x400 text screen",
         screenshot_value},
        {"--at", "", "SECONDS", "", &Options::screenshot_at},
        {"--inspector", "", "",
         "with --screenshot: save the inspector's picture instead (1264x1264): the refresh beside every "
         "register of every VGA unit by name, the decoded start address, offset, line compare, scan lines, "
         "panning, chain-4, map mask, read map, write mode and clock, the attribute palette, the DAC's 256 "
         "colours and the beam's place; video memory as the picture its planes make, with the window, the "
         "split area and the pages outlined; the last refresh's writes plotted on the whole raster, coloured "
         "by unit (in the window, F12 opens the same inspector)",
         &Options::inspector},
        {"--trace", "", "FILE.csv",
         "write every port write and every block of video memory written to a CSV file, one row each, with "
         "the beam's place: the frame, the line (0: the frame's first displayed scan line) and the dot (0: the "
         "line's first displayed dot); border, blanking and retrace come after the display on both counts (in "
         "the show's mode lines 400-448 and dots 640-799), never negative; the register reached by name and its "
         "fields",
         trace_value},
        {"--scanlines", "", "",
         "images keep every scan line (320x400 in a 320x200 mode) instead of one per pixel row (320x200)",
         &Options::scanlines},
        {"--key-at", "", "SECONDS", "press a key at that virtual time instead", &Options::key_at},
        {"--length", "", "SECONDS",
         "stop the machine after that much virtual time (the program's exit handler still runs)", &Options::length},
        {"--stats", "", "",
         "print on stderr the refreshes scanned out (or, headless without --record or --screenshot, only "
         "counted: no pictures are made), virtual and wall seconds",
         &Options::stats},
        {"--machine", "", "NAME", machine_help(), machine_value},
        {"--help", "-h", "", "show this help", &Options::help},
    };
}

// Greedy word wrap of `text` into lines of at most `width` characters.
std::vector<std::string> wrapped(std::string_view text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t space = text.find(' ', start);
        if (space == std::string_view::npos) space = text.size();
        std::string_view word = text.substr(start, space - start);
        // A break comes only after a line already holds a word, so a word longer than the width
        // stands alone on its line instead of leaving an empty one.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
        // After the last word, space equals the text's size, so start passes the end and the loop
        // stops.
        start = space + 1;
    }
    // An empty text gives no lines at all.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// One option's lines of --help: its name and usage in the first column, its
// help beside them (below them when they are too long), lines kept as given.
void put_help(std::ostringstream& s, const OptionEntry& option) {
    std::string head = "  ";
    head.append(option.name);
    if (!option.usage.empty()) head.append(" ").append(option.usage);
    // The help stays beside the name only if at least two spaces separate them: "  --record FILE"
    // (15 characters) fits, while "  --screenshot FILE.png --at SECONDS" puts its help on the
    // following lines.
    bool beside = head.size() + 2 <= kHelpColumn;
    s << head;
    if (!beside) s << "\n";
    const std::string indent(kHelpColumn, ' ');
    std::istringstream given(option.help);
    bool first = true;
    // Each "\n"-separated part of the help is wrapped on its own, so given line breaks are always
    // kept.
    for (std::string part; std::getline(given, part);) {
        // A line given as "  name: ..." keeps its indent and its length.
        bool kept = part.rfind("  ", 0) == 0;
        for (const std::string& line : kept ? std::vector<std::string>{part} : wrapped(part, kHelpWidth - kHelpColumn)) {
            if (first && beside) {
                // Pads from the end of the head to the help column, e.g. 7 spaces after the
                // 15-character "  --record FILE".
                s << std::string(kHelpColumn - head.size(), ' ') << line << "\n";
            } else {
                s << indent << line << "\n";
            }
            first = false;
        }
    }
}

class Parser {
public:
    // args_ keeps only a reference, so the argument vector must outlive the Parser, as it does in
    // parse_options.
    explicit Parser(const std::vector<std::string>& args) : args_(args), table_(option_table()) {}

    ParseResult run() {
        while (result_.ok() && next_ < args_.size()) option(args_[next_++]);
        if (result_.ok()) check_combinations();
        return result_;
    }

private:
    void fail(const std::string& message) {
        // Once an error is recorded, result_ is no longer ok, so later messages are dropped and
        // the first failure's message is the one reported.
        if (result_.ok()) result_.error = message;
    }

    // The option's value: "--name=value" or the next argument.
    std::optional<std::string> value(const std::string& name, const std::optional<std::string>& inline_value) {
        // With "--name=value" no further argument is consumed; otherwise the next argument is
        // taken whatever it looks like, even if it starts with "--".
        if (inline_value) return inline_value;
        if (next_ >= args_.size()) {
            fail(name + " needs a value");
            return std::nullopt;
        }
        return args_[next_++];
    }

    void option(const std::string& arg) {
        std::string name = arg;
        std::optional<std::string> inline_value;
        // Only arguments starting with "--" are split, at their first '=': "--record=a=b.mp4"
        // gives the value "a=b.mp4", while "-h=1" stays whole and is reported as unknown.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            inline_value = arg.substr(eq + 1);
        }
        for (const OptionEntry& entry : table_) {
            // Without the empty-alias check, an empty argument would match the first entry whose
            // alias is empty.
            if (name != entry.name && (entry.alias.empty() || name != entry.alias)) continue;
            std::visit([&](auto target) { apply(name, inline_value, target); }, entry.target);
            return;
        }
        fail("unknown option '" + arg + "' (see --help)");
    }

    void apply(const std::string& name, const std::optional<std::string>& inline_value, Flag target) {
        // "--headless=1" is refused rather than read as true; a flag given twice is harmless.
        if (inline_value) {
            fail(name + " takes no value");
            return;
        }
        result_.options.*target = true;
    }

    void apply(const std::string& name, const std::optional<std::string>& inline_value, Seconds target) {
        auto text = value(name, inline_value);
        if (!text) return;
        auto number = parse_seconds(*text);
        if (!number) {
            fail(name + ": '" + *text + "' is not a number of seconds (0 or more)");
            return;
        }
        // Written as a negated comparison so that infinity from an overflowing text such as
        // "1e400" is refused as well.
        if (!(*number <= kLongestSeconds)) {
            fail(name + ": '" + *text + "' is past the emulated clock's range (at most " +
                 std::to_string(kLongestSeconds) + " s)");
            return;
        }
        // A repeated option overwrites the earlier value, so the last one wins.
        result_.options.*target = number;
    }

    void apply(const std::string& name, const std::optional<std::string>& inline_value, Text target) {
        auto text = value(name, inline_value);
        if (!text) return;
        // The Text function both validates the value and stores it; an empty returned string means
        // it was accepted.
        std::string error = target(result_.options, *text);
        if (!error.empty()) fail(name + ": " + error);
    }

    void check_combinations() {
        Options& o = result_.options;
        // The tests run in order and only the first failure is reported, so --inspector without
        // --at reports the missing --at.
        if (!o.screenshot_path.empty() && !o.screenshot_at) fail("--screenshot needs --at SECONDS");
        if (o.screenshot_at && o.screenshot_path.empty()) fail("--at needs --screenshot FILE.png");
        if (o.inspector && o.screenshot_path.empty()) fail("--inspector needs --screenshot FILE.png --at SECONDS");
        // Recording or a screenshot forces headless mode, and this is set only after every check
        // has passed.
        if (!o.record_path.empty() || !o.screenshot_path.empty()) o.headless = true;
    }

    const std::vector<std::string>& args_;
    const std::vector<OptionEntry> table_;
    size_t next_ = 0;
    ParseResult result_;
};

}  // namespace

ParseResult parse_options(const std::vector<std::string>& args) { return Parser(args).run(); }

// An empty or unknown machine name falls back to the default profile.
const emu::Profile& chosen_profile(const Options& options) {
    const emu::Profile* profile = options.machine.empty() ? nullptr : emu::find_profile(options.machine);
    return profile ? *profile : emu::default_profile();
}

// The same negative value means "no default key" as in the help text.
std::optional<double> default_key_seconds() {
    const double seconds = program_info().headless_key_seconds;
    if (seconds < 0) return std::nullopt;
    return seconds;
}

SessionSettings session_settings(const Options& options, bool press_default_key) {
    SessionSettings settings;
    settings.entry = program_info().entry;
    settings.profile = &chosen_profile(options);
    // An explicit --key-at always wins; the program's default key time applies only when the
    // caller asks for it and the program defines one.
    if (options.key_at) {
        settings.key_at = seconds_to_virtual(*options.key_at);
    } else if (press_default_key && default_key_seconds()) {
        settings.key_at = seconds_to_virtual(*default_key_seconds());
    }
    // Without --length, stop_at is left as SessionSettings has it.
    if (options.length) settings.stop_at = seconds_to_virtual(*options.length);
    return settings;
}

std::string help_text() {
    const ProgramInfo& program = program_info();
    std::ostringstream s;
    s << "Usage: " << program.name << " [OPTION]...\n";
    for (const std::string& line :
         wrapped("Plays " + std::string(program.summary) +
                     " on an emulated VGA PC: in a window when there is a display, or headless.",
                 kHelpWidth)) {
        s << line << "\n";
    }
    s << "\n"
         "In the window, keys go to the program; once it has ended, the screen it leaves\n"
         "stays until another key or the window's close. Alt+Enter toggles full screen,\n"
         "Ctrl+F5 saves a PNG screenshot in the current folder; closing the window ends\n"
         "the program at once. F12 opens the VGA inspector beside the picture (and closes\n"
         "it): registers, DAC, video memory and the last refresh's writes on the raster;\n"
         "point at a write for its details. While it is open Space pauses the program at\n"
         "the end of a refresh and resumes it, N steps one scan line, F one refresh.\n"
         "\n"
         "Options:\n";
    // The table is built again here; entries with no help text, such as --at, are left out of the
    // listing.
    for (const OptionEntry& option : option_table()) {
        if (!option.help.empty()) put_help(s, option);
    }
    s << "\n"
         "SECONDS are virtual seconds since the machine's power-on, a decimal number from\n"
         "0 to " << kLongestSeconds << " (about 104 days, within the emulated clock's range): digits\n"
         "with at most one point, and perhaps an exponent (2.5, 1e3).\n"
         "\n"
         "Ctrl+C, a TERM signal or a closed terminal (HUP) during a headless run ends the\n"
         "program at once; a recording keeps what it holds so far. A failed write ends a\n"
         "recording: a video or GIF is then not kept at all, while a folder keeps the\n"
         "pictures written before the failure (the message says how many). A failed\n"
         "write of standard output (a full disk, a reader gone) loses only that output.\n"
         "\n"
         "Exit status: 0 when the program ran, 1 on a run-time failure (no display, a failed\n"
         "write, also of standard output), 2 on a bad command line, 128 plus the signal's\n"
         "number when a signal ended it (130 for Ctrl+C, 129 for HUP, 143 for TERM).\n";
    return s.str();
}

}  // namespace host
