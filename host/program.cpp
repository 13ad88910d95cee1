#include "host/program.h"

#include <cstdio>

#include "host/options.h"
#include "host/session.h"

namespace host {

namespace {
constexpr int kStatusFailed = 1;
constexpr int kStatusBadCommandLine = 2;
}  // namespace

int scroller_main(const std::vector<std::string>& args) {
    ParseResult parsed = parse_options(args);
    if (!parsed.ok()) {
        std::fprintf(stderr, "scroller: %s\n", parsed.error.c_str());
        return kStatusBadCommandLine;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::fputs(help_text().c_str(), stdout);
        return 0;
    }
    if (options.headless) return run_headless(options);
    if (!display_named()) {
        std::fprintf(stderr,
                     "scroller: no display (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "use --headless to play it without a window or --record FILE to record it\n");
        return kStatusFailed;
    }
    return run_window(options);
}

}  // namespace host
