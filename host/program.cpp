#include "host/program.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/atomic_file.h"
#include "host/headless.h"
#include "host/options.h"
#include "host/program_info.h"
#include "host/window.h"

namespace host {

namespace {
constexpr int kStatusFailed = 1;
constexpr int kStatusBadCommandLine = 2;

// The banner and --help go to standard output; a write that failed there (a
// full disk, a reader gone) is a failure like any other, said in one line.
// `what`: what was lost with it.
int check_stdout(int status, const char* what) {
    errno = 0;
    bool flushed = std::fflush(stdout) == 0;
    int error = errno;
    if (flushed && !std::ferror(stdout)) return status;
    // An earlier flush may have failed already, its cause gone with it.
    say("standard output: %s, %s", !flushed && error != 0 ? std::strerror(error) : "write failed", what);
    std::clearerr(stdout);
    return status == 0 ? kStatusFailed : status;
}

int run(const std::vector<std::string>& args, const char*& lost) {
    ParseResult parsed = parse_options(args);
    if (!parsed.ok()) {
        say("%s", parsed.error.c_str());
        return kStatusBadCommandLine;
    }
    const Options& options = parsed.options;
    if (options.help) {
        lost = "the help is lost";
        std::fputs(help_text().c_str(), stdout);
        return 0;
    }
    if (options.headless) return run_headless(options);
    if (!display_named()) {
        say("no display (DISPLAY and WAYLAND_DISPLAY are unset); "
            "use --headless to play it without a window or --record FILE to record it");
        return kStatusFailed;
    }
    return run_window(options);
}

}  // namespace

int runner_main(const std::vector<std::string>& args) {
    // A reader of standard output that goes away (`scroller | head`) makes a
    // write fail (EPIPE) instead of ending the program: a recording is then
    // still finished and kept.
    signal(SIGPIPE, SIG_IGN);
    remove_temp_files_on_fatal_signals();
    const char* lost = "the program's output is lost";
    int status = run(args, lost);
    return check_stdout(status, lost);
}

}  // namespace host
