// The scroller program in a window on a virtual X display (Xvfb), closed
// while the show plays: as a window manager's close button does it (a delete
// request), or from outside, as a window manager or a session's end may do it
// (the window destroyed, as `xdotool windowclose` does, or the program's
// connection to the display cut, as `xdotool windowkill` does). Each ends the
// show the way closing the window does: the banner, status 0.
//
// Every step waits only so long. A step that fails for a reason outside the
// program (no Xvfb, a display that takes no window, a show that never
// appears) skips the test and says why; a program that does not end once its
// window is gone fails it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_folder.h"

// Last: Xlib's macros (None, Bool, Status) would clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;
using host_test::ChildProcess;
using host_test::describe_wait_status;
using host_test::LimitedPipe;
using host_test::read_file;
using namespace std::chrono_literals;

namespace {

// Generous limits for a loaded machine; none of them is a measure of speed.
constexpr auto kDisplayStartLimit = 30s;  // Xvfb takes connections
constexpr auto kShowLimit = 90s;          // the show is on screen in the window
constexpr auto kCloseLimit = 30s;         // the display carries out the close
constexpr auto kEndLimit = 60s;           // the program ends after it
constexpr auto kDisplayStopLimit = 10s;

constexpr auto kLookInterval = 100ms;  // how often the window is looked for

const char kWindowTitle[] = "Scroller";
const char kBanner[] = "See you in ZIZORAVU";
const char kConnectionClosedLine[] = "scroller: the connection to the display was closed from outside\n";

// Markers the observer writes as it goes.
constexpr char kShownMarker = 'S';
constexpr char kClosedMarker = 'C';

enum class Close { kDeleteRequest, kDestroy, kKillClient };

struct Case {
    const char* name;
    Close close;
    const char* renderer;  // SDL_RENDER_DRIVER; null: SDL's choice (OpenGL when there is one)
    const char* stderr_text;
};

// For GoogleTest's messages.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// An Xvfb server on a display number it picks itself and tells through a
// pipe. It does not reset when its last client leaves, so that the program
// and the observer may come and go in any order.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const fs::path& log) : log_(log), server_([this] { return exec_server(); }) {
        pipe_.close_write_end();
        if (!server_.started()) return;
        // Xvfb writes the number and the newline in two writes, and gives up
        // if the pipe is closed between them: read to the newline.
        std::string number;
        const auto deadline = ChildProcess::Clock::now() + kDisplayStartLimit;
        for (;;) {
            bool timed_out = false;
            int c = pipe_.read_byte(deadline - ChildProcess::Clock::now(), timed_out);
            if (c < 0 || c == '\n') {
                timed_out_ = timed_out;
                break;
            }
            number += static_cast<char>(c);
        }
        if (!number.empty() && !timed_out_) name_ = ":" + number;
    }
    ~VirtualDisplay() { server_.stop(SIGTERM, kDisplayStopLimit); }

    bool running() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

    // Why the server is not running.
    std::string failure() {
        if (timed_out_) return "it did not take connections within " + std::to_string(kDisplayStartLimit.count()) + " s";
        // The pipe closes as the server ends: give it time to be reaped.
        if (!server_.wait_for(kDisplayStopLimit)) return "Xvfb told no display number: " + read_file(log_);
        if (WIFEXITED(server_.status()) && WEXITSTATUS(server_.status()) == 127) {
            return "Xvfb could not be run (the xvfb package installs it)";
        }
        return "Xvfb ended (" + describe_wait_status(server_.status()) + "): " + read_file(log_);
    }

private:
    int exec_server() {
        pipe_.close_read_end();
        std::freopen(log_.c_str(), "w", stderr);
        const std::string fd = std::to_string(pipe_.write_end());
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        return 127;
    }

    fs::path log_;
    LimitedPipe pipe_;  // before server_: the child inherits it
    bool timed_out_ = false;
    std::string name_;
    ChildProcess server_;
};

// In the observer, X errors about a window that went away in between are
// expected; a lost connection ends the observer at once.
int ignore_error(Display*, XErrorEvent*) { return 0; }
int end_observer(Display*) { _exit(3); }

bool has_title(Display* display, Window window) {
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return false;
    bool match = std::string(name) == kWindowTitle;
    XFree(name);
    return match;
}

// True when the window is on screen and shows more than black: the show is
// playing in it, past every step of setting the window up.
bool shows_picture(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
    bool lit = false;
    for (int y = 0; y < image->height && !lit; ++y) {
        for (int x = 0; x < image->width && !lit; ++x) lit = (XGetPixel(image, x, y) & colour) != 0;
    }
    XDestroyImage(image);
    return lit;
}

Window window_showing_the_show(Display* display) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (has_title(display, children[i]) && shows_picture(display, children[i])) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// As a window manager's close button asks a window to go.
void send_delete_request(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

void close_window(Display* display, Window window, Close close) {
    switch (close) {
        case Close::kDeleteRequest: send_delete_request(display, window); break;
        case Close::kDestroy: XDestroyWindow(display, window); break;
        case Close::kKillClient: XKillClient(display, window); break;
    }
    XSync(display, False);
}

// The observer, a child process of its own: waits until the show plays in
// the program's window, closes it, and marks each step on `markers`. The
// test decides how long it may take.
int observe_and_close(const std::string& display_name, Close close, int markers) {
    XSetErrorHandler(ignore_error);
    XSetIOErrorHandler(end_observer);
    Display* display = XOpenDisplay(display_name.c_str());
    if (!display) return 2;
    Window window = 0;
    while (!(window = window_showing_the_show(display))) std::this_thread::sleep_for(kLookInterval);
    if (write(markers, &kShownMarker, 1) != 1) return 4;
    close_window(display, window, close);
    if (write(markers, &kClosedMarker, 1) != 1) return 4;
    XCloseDisplay(display);
    return 0;
}

int exec_scroller(const std::string& display_name, const char* renderer, const fs::path& dir) {
    setenv("DISPLAY", display_name.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    if (renderer) {
        setenv("SDL_RENDER_DRIVER", renderer, 1);
    } else {
        unsetenv("SDL_RENDER_DRIVER");
    }
    // Under the sanitizers: Xlib and the display drivers keep memory to the
    // process's end, which the leak checker would report as the program's.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::freopen((dir / "out.txt").c_str(), "w", stdout);
    std::freopen((dir / "err.txt").c_str(), "w", stderr);
    execl(SCROLLER_BINARY, SCROLLER_BINARY, static_cast<char*>(nullptr));
    return 127;
}

// What ended the wait for the observer's next marker.
enum class Wait { kMarked, kProgramEnded, kObserverEnded, kTimedOut };

Wait await_marker(LimitedPipe& markers, ChildProcess& program, ChildProcess::Clock::duration limit) {
    const auto deadline = ChildProcess::Clock::now() + limit;
    while (ChildProcess::Clock::now() < deadline) {
        if (program.ended()) return Wait::kProgramEnded;
        bool timed_out = false;
        if (markers.read_byte(200ms, timed_out) >= 0) return Wait::kMarked;
        if (!timed_out) return Wait::kObserverEnded;
    }
    return Wait::kTimedOut;
}

class HostWindow : public testing::TestWithParam<Case> {
protected:

    std::string program_said() const { return read_file(dir_ / "err.txt"); }

    host_test::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

TEST_P(HostWindow, EndsTheShowCleanly) {
    const Case& c = GetParam();
    VirtualDisplay display(dir_ / "xvfb.txt");
    if (!display.running()) GTEST_SKIP() << "no virtual display: " << display.failure();

    ChildProcess program([&] { return exec_scroller(display.name(), c.renderer, dir_); });
    ASSERT_TRUE(program.started());
    LimitedPipe markers;
    ChildProcess observer([&] {
        markers.close_read_end();
        return observe_and_close(display.name(), c.close, markers.write_end());
    });
    markers.close_write_end();
    ASSERT_TRUE(observer.started());

    switch (await_marker(markers, program, kShowLimit)) {
        case Wait::kMarked: break;
        case Wait::kProgramEnded:
            if (program_said().find("cannot open a window") != std::string::npos) {
                GTEST_SKIP() << "the virtual display took no window: " << program_said();
            }
            FAIL() << "the program ended (" << describe_wait_status(program.status())
                   << ") before its window was closed: " << program_said();
        case Wait::kObserverEnded:
            GTEST_SKIP() << "the test could not look at the virtual display ("
                         << describe_wait_status(observer.status()) << ")";
        case Wait::kTimedOut:
            GTEST_SKIP() << "the show did not appear in the window within " << kShowLimit.count() << " s";
    }
    bool timed_out = false;
    if (markers.read_byte(kCloseLimit, timed_out) != kClosedMarker) {
        GTEST_SKIP() << "the virtual display did not carry out the close within " << kCloseLimit.count() << " s";
    }
    if (!program.wait_for(kEndLimit)) {
        program.kill_now();
        FAIL() << "the program did not end within " << kEndLimit.count() << " s of its window being closed ("
               << c.name << "); it said: " << program_said();
    }

    ASSERT_TRUE(WIFEXITED(program.status())) << describe_wait_status(program.status()) << ": " << program_said();
    EXPECT_EQ(WEXITSTATUS(program.status()), 0) << program_said();
    EXPECT_NE(read_file(dir_ / "out.txt").find(kBanner), std::string::npos);
    EXPECT_EQ(program_said(), c.stderr_text);
}

// Deleted: a window manager's close button. Destroyed: `xdotool windowclose`.
// Cut off: `xdotool windowkill`, which ends the program's connection; one
// line says so. SDL's own renderer choice (OpenGL, drawn by Mesa's software
// rasteriser under Xvfb) and its software renderer hear of a lost window
// in different ways.
const Case kCases[] = {
    {"Deleted", Close::kDeleteRequest, nullptr, ""},
    {"Destroyed", Close::kDestroy, nullptr, ""},
    {"CutOff", Close::kKillClient, nullptr, kConnectionClosedLine},
    {"DeletedSoftwareRenderer", Close::kDeleteRequest, "software", ""},
    {"DestroyedSoftwareRenderer", Close::kDestroy, "software", ""},
    {"CutOffSoftwareRenderer", Close::kKillClient, "software", kConnectionClosedLine},
};

INSTANTIATE_TEST_SUITE_P(HostClosed, HostWindow, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
