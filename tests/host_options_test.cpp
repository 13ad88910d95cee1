// The scroller command line: what good command lines select, and the one-line
// message of every bad one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "emu/machine.h"
#include "host/options.h"
#include "host/recorder.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(HostOptions, GoodCommandLines) {
    // A real folder, so that --record given a folder name is accepted; the folder exists only
    // while temp lives.
    host_test::TempFolder temp;
    const std::string folder = temp.path().string();
    // Taking the name from the default profile keeps this case valid whichever machines are
    // listed.
    std::string machine = emu::default_profile().name;
    struct Case {
        std::vector<std::string> args;
        bool headless;
        std::string format;  // the recording's, empty: none
    };
    // Any --record or --screenshot makes the run headless even without --headless, while --key-at,
    // --length and --trace alone keep the window. The record format follows the extension in
    // either case (.MP4 is mp4), or is folder for an existing folder.
    const Case cases[] = {
        {{}, false, ""},
        {{"--headless"}, true, ""},
        {{"--record", "show.gif"}, true, "gif"},
        {{"--record=show.MP4"}, true, "mp4"},
        {{"--record", folder}, true, "folder"},
        {{"--screenshot", "a.png", "--at", "12.5"}, true, ""},
        {{"--screenshot", "a.png", "--at", "12.5", "--inspector"}, true, ""},
        {{"--key-at", "0", "--length", "3"}, false, ""},
        // A trace goes with any run mode: the window too.
        {{"--trace", "run.CSV"}, false, ""},
        {{"--trace=run.csv", "--record", "show.gif"}, true, "gif"},
        // The last whole second the emulated clock can count.
        {{"--key-at", "9000000", "--length", "9000000"}, false, ""},
        {{"--machine", machine, "--stats", "--scanlines", "--headless"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        host::ParseResult r = host::parse_options(c.args);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.options.headless, c.headless);
        // record_format is an optional whose name is compared, so a run with no recording reads as
        // the empty string.
        EXPECT_EQ(r.options.record_format ? r.options.record_format->name : "", c.format);
    }
}

TEST(HostOptions, ValuesAreKept) {
    // Both the --at=1.25 form and a value in the next argument are accepted, and each time comes
    // back as a double in an optional.
    host::ParseResult r = host::parse_options(
        {"--screenshot", "shot.png", "--at=1.25", "--key-at", "7", "--length", "9.5", "--machine",
         emu::default_profile().name, "--scanlines", "--stats"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.options.screenshot_path, "shot.png");
    // A separate parse, since --trace is checked apart from the long command line above.
    EXPECT_EQ(host::parse_options({"--trace", "t.csv"}).options.trace_path, "t.csv");
    EXPECT_DOUBLE_EQ(*r.options.screenshot_at, 1.25);
    EXPECT_DOUBLE_EQ(*r.options.key_at, 7.0);
    EXPECT_DOUBLE_EQ(*r.options.length, 9.5);
    EXPECT_EQ(r.options.machine, emu::default_profile().name);
    EXPECT_TRUE(r.options.scanlines);
    EXPECT_TRUE(r.options.stats);
    // --help alone parses without error and sets help.
    EXPECT_TRUE(host::parse_options({"--help"}).options.help);
}

// Each message is compared as the exact whole text: one line with no newline, naming the option
// and quoting the value as typed, with empty quotes for --length=.
TEST(HostOptions, BadCommandLinesSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The options that depend on each other are refused alone: --screenshot without --at, --at
    // without --screenshot, and --inspector without both.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus' (see --help)"},
        {{"record.gif"}, "unknown option 'record.gif' (see --help)"},
        {{"--key-at"}, "--key-at needs a value"},
        {{"--key-at", "soon"}, "--key-at: 'soon' is not a number of seconds (0 or more)"},
        {{"--key-at", "-1"}, "--key-at: '-1' is not a number of seconds (0 or more)"},
        {{"--key-at", "3s"}, "--key-at: '3s' is not a number of seconds (0 or more)"},
        {{"--length="}, "--length: '' is not a number of seconds (0 or more)"},
        {{"--length", "inf"}, "--length: 'inf' is not a number of seconds (0 or more)"},
        {{"--length", "nan"}, "--length: 'nan' is not a number of seconds (0 or more)"},
        // Past the range of the machine's clock (picoseconds in 64 bits).
        {{"--key-at", "1e10"}, "--key-at: '1e10' is past the emulated clock's range (at most 9000000 s)"},
        {{"--length", "9000000.5"}, "--length: '9000000.5' is past the emulated clock's range (at most 9000000 s)"},
        {{"--screenshot", "s.png", "--at", "9000001"},
         "--at: '9000001' is past the emulated clock's range (at most 9000000 s)"},
        {{"--record", "show.avi"}, "--record: 'show.avi' is neither a .mp4 or .gif file nor an existing folder"},
        {{"--record", "/no/such/folder/"},
         "--record: '/no/such/folder/' is neither a .mp4 or .gif file nor an existing folder"},
        {{"--record"}, "--record needs a value"},
        {{"--screenshot", "shot.jpg", "--at", "1"}, "--screenshot: 'shot.jpg' is not a .png file name"},
        {{"--screenshot", "shot.png"}, "--screenshot needs --at SECONDS"},
        {{"--at", "3"}, "--at needs --screenshot FILE.png"},
        {{"--machine", "no-such-machine"}, "--machine: unknown machine 'no-such-machine' (see --help for the list)"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--trace", "run.txt"}, "--trace: 'run.txt' is not a .csv file name"},
        {{"--inspector"}, "--inspector needs --screenshot FILE.png --at SECONDS"},
        {{"--trace"}, "--trace needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        host::ParseResult r = host::parse_options(c.args);
        // Only the failure and its message are checked; the options of a failed parse are not
        // examined.
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, c.message);
    }
}

// Times are plain decimal numbers, as --help says, for each option that
// takes one: digits with at most one point, then perhaps an exponent. A value
// too small for a double is taken as what it is nearest to; signs, hex,
// infinities and NaNs are refused like any other word.
TEST(HostOptions, TimesArePlainDecimalNumbers) {
    struct Good {
        const char* text;
        double seconds;
    };
    // Leading zeros, a bare leading or trailing point, and an exponent in either case with a sign
    // are accepted. 1e-400 underflows to 0, and 4.9e-324, the smallest positive double, is kept.
    const Good good[] = {
        {"0", 0.0},          {"12", 12.0},       {"007", 7.0},           {"0.5", 0.5},
        {".5", 0.5},         {"5.", 5.0},        {"1e3", 1000.0},        {"1E+3", 1000.0},
        {"2.5e-3", 0.0025},  {"1e-400", 0.0},    {"4.9e-324", 4.9e-324}, {"9e6", 9e6},
        {"9000000", 9e6},    {"9000000.0", 9e6},
    };
    // Refused as words: any sign, hex and hex-float forms, inf and nan spellings, exponents
    // without digits, lone or repeated points, surrounding spaces, digit separators and units.
    const char* not_numbers[] = {"",    "0x10", "0X10", "0x1p4", "+5",  "-0",   "-1", "inf", "INF", "infinity",
                                 "nan", "1e",   "e5",   ".",     "1.2.3", " 5", "5 ", "1,5", "1_000", "5s",
                                 "1e+", "..5"};
    // The limit is 9000000 s because 9000000 s is 9e18 picoseconds, below the signed 64-bit limit
    // of about 9.22e18; 9000000.5 already counts as past it. 1e400 overflows a double, yet it is
    // reported as past the range, not as a non-number.
    const char* past_range[] = {"1e400", "9000000.5", "1e10", "9000001"};
    // The same three sets of cases hold for each of the three time options, each parsed on its
    // own.
    for (const char* option : {"--key-at", "--length", "--at"}) {
        auto parse = [&](const std::string& text) {
            std::vector<std::string> args = {option, text};
            // --at is only valid with --screenshot, so a PNG name is added to keep the parse about
            // the time alone.
            if (std::string(option) == "--at") args.insert(args.end(), {"--screenshot", "s.png"});
            return host::parse_options(args);
        };
        auto value = [&](const host::Options& o) {
            const std::string name = option;
            // Picks the optional belonging to the option under test, so one set of cases serves
            // all three.
            return name == "--key-at" ? o.key_at : name == "--length" ? o.length : o.screenshot_at;
        };
        for (const Good& g : good) {
            SCOPED_TRACE(std::string(option) + " " + g.text);
            host::ParseResult r = parse(g.text);
            ASSERT_TRUE(r.ok()) << r.error;
            // Checked first, so that the dereference below never touches an empty optional.
            ASSERT_TRUE(value(r.options).has_value());
            EXPECT_DOUBLE_EQ(*value(r.options), g.seconds);
        }
        // The expected message quotes the text as given, spaces included.
        for (const char* text : not_numbers) {
            SCOPED_TRACE(std::string(option) + " '" + text + "'");
            EXPECT_EQ(parse(text).error,
                      std::string(option) + ": '" + text + "' is not a number of seconds (0 or more)");
        }
        for (const char* text : past_range) {
            SCOPED_TRACE(std::string(option) + " " + text);
            EXPECT_EQ(parse(text).error, std::string(option) + ": '" + text +
                                             "' is past the emulated clock's range (at most 9000000 s)");
        }
    }
}

// Each named option must appear somewhere in the help text, found by a plain substring search.
TEST(HostOptions, HelpNamesEveryOptionAndMachine) {
    std::string help = host::help_text();
    for (const char* option : {"--headless", "--record", "--screenshot", "--at", "--scanlines", "--key-at",
                               "--length", "--stats", "--machine", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    for (const emu::Profile& p : emu::machine_profiles()) {
        // Every listed profile must appear as its name, a colon, a space and its description, in
        // exactly that form.
        EXPECT_NE(help.find(std::string(p.name) + ": " + p.description), std::string::npos) << p.name;
    }
}

}  // namespace
