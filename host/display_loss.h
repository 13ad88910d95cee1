// A window that goes away from outside: a window manager or a session's end
// may destroy it (as `xdotool windowclose` does) or cut the connection to the
// display (`xdotool windowkill`). Xlib's own response to either is to print
// an error and exit the process, which would cut the show short without its
// banner. While a DisplayLossGuard stands, either ends the show the way
// closing the window does.
#pragma once

#include <SDL.h>

#include <functional>

struct _XDisplay;  // Xlib's connection to a display

namespace host {

class DisplayLossGuard {
public:
    // Takes over Xlib's error handlers. Made before SDL starts, so that SDL's
    // own handler passes errors on to it, up to and including SDL_Quit, when
    // SDL closes a second connection of its own whose errors (a wake-up sent
    // to the window that is gone) arrive only then.
    DisplayLossGuard();
    ~DisplayLossGuard();  // Xlib's handlers as they were
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

    // Asks the display whether the window is still there (a round trip):
    // destroyed early, while SDL was still setting it up, a window may leave
    // no other trace.
    void check();

    // Called when the window or the display goes away, or at once if it has
    // already; empty: nothing.
    void on_loss(std::function<void()> callback);

    // Watches the connection of `window` (null: none was made).
    void watch(SDL_Window* window);

    bool window_lost() const { return window_lost_; }
    bool connection_lost() const { return connection_lost_; }

    // What Xlib's handlers report: the window, or the whole connection, is gone.
    void lose(bool connection);

private:
    static int on_event(void* guard, SDL_Event* event);

    bool active_ = false;
    bool watching_ = false;
    unsigned long window_ = 0;      // the X window watched
    _XDisplay* display_ = nullptr;
    bool window_lost_ = false;
    bool connection_lost_ = false;
    std::function<void()> callback_;
};

}  // namespace host
