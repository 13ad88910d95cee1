#include "host/display_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace host {

namespace {

// Xlib keeps its handlers per process, so the guard they report to is kept
// the same way, for the guard's lifetime.
DisplayLossGuard* g_guard = nullptr;
XErrorHandler g_previous_error_handler = nullptr;
XIOErrorHandler g_previous_io_handler = nullptr;

// A request about a window that no longer exists fails: the window was
// destroyed from outside. Nothing is printed; the show ends as on closing.
int on_error(Display*, XErrorEvent*) {
    if (g_guard) g_guard->lose(false);
    return 0;
}

// The connection is gone. Xlib calls this, then the exit handler, which
// returns instead of exiting: the display is then dead, and every later Xlib
// call on it returns at once.
int on_io_error(Display*) {
    if (g_guard) g_guard->lose(true);
    return 0;
}

void on_io_exit(Display*, void*) {}

}  // namespace

DisplayLossGuard::DisplayLossGuard() {
    if (g_guard) return;
    active_ = true;
    g_guard = this;
    g_previous_error_handler = XSetErrorHandler(on_error);
    g_previous_io_handler = XSetIOErrorHandler(on_io_error);
}

void DisplayLossGuard::watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!active_ || !window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSetIOErrorExitHandler(info.info.x11.display, on_io_exit, nullptr);
    // A destroyed window need not cause any error (a renderer may trap its
    // own), but X tells its owner so: SDL passes that news on only as a raw
    // window-system event.
    window_ = info.info.x11.window;
    display_ = info.info.x11.display;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(on_event, this);
    watching_ = true;
}

void DisplayLossGuard::check() {
    if (!display_ || window_lost_) return;
    XWindowAttributes attributes;
    // A window that is gone answers with an error, which on_error hears.
    XGetWindowAttributes(display_, window_, &attributes);
}

int DisplayLossGuard::on_event(void* guard, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT || !event->syswm.msg || event->syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& x = event->syswm.msg->msg.x11.event;
    auto* self = static_cast<DisplayLossGuard*>(guard);
    if (x.type == DestroyNotify && x.xdestroywindow.window == self->window_) self->lose(false);
    return 0;
}

// Puts back the handlers this guard replaced, unless someone has put in
// others since.
DisplayLossGuard::~DisplayLossGuard() {
    if (watching_) SDL_DelEventWatch(on_event, this);
    if (!active_) return;
    XErrorHandler error_handler = XSetErrorHandler(g_previous_error_handler);
    if (error_handler != on_error) XSetErrorHandler(error_handler);
    XIOErrorHandler io_handler = XSetIOErrorHandler(g_previous_io_handler);
    if (io_handler != on_io_error) XSetIOErrorHandler(io_handler);
    g_guard = nullptr;
}

void DisplayLossGuard::on_loss(std::function<void()> callback) {
    callback_ = std::move(callback);
    if (window_lost_ && callback_) callback_();  // lost before anyone listened
}

void DisplayLossGuard::lose(bool connection) {
    bool first = !window_lost_;
    window_lost_ = true;
    connection_lost_ = connection_lost_ || connection;
    if (first && callback_) callback_();
}

}  // namespace host
