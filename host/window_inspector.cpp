#include "host/window_inspector.h"

#include <algorithm>
#include <cinttypes>

#include "host/canvas.h"
#include "host/picture.h"

namespace host {
namespace {

// While the program runs the panels are drawn every few refreshes (about 17
// times a second): drawing them takes longer than a refresh's share of a core.
constexpr uint64_t kRunningRedrawInterval = 4;
// While paused, events are waited for this long at a time.
constexpr int kPausedWaitMs = 50;
// The picture is shown at its own size, or smaller when the screen is.
constexpr int kLogicalPictureWidth = 640;
constexpr int kLogicalPictureHeight = 480;

}  // namespace

WindowInspector::WindowInspector(emu::Machine& machine, SDL_Window* window, SDL_Renderer* renderer,
                                 std::function<void(int)> wait)
    : machine_(machine), window_(window), renderer_(renderer), wait_(std::move(wait)), log_(machine),
      control_(machine, log_, [this](const emu::LineEnd&) { wait_paused(); }) {}

WindowInspector::~WindowInspector() {
    if (open_) {
        machine_.set_line_hook(nullptr);
        machine_.remove_trace_sink(&log_);
    }
    if (texture_) SDL_DestroyTexture(texture_);
}

void WindowInspector::toggle() {
    open_ = !open_;
    if (open_) {
        machine_.add_trace_sink(&log_);
        machine_.set_line_hook(&control_);
    } else {
        control_.resume();
        machine_.set_line_hook(nullptr);
        machine_.remove_trace_sink(&log_);
    }
    fit_window(open_);
    dirty_ = true;
}

bool WindowInspector::key(SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE: control_.toggle_pause(); break;
        case SDLK_n: control_.step_line(); break;
        case SDLK_f: control_.step_refresh(); break;
        default: return false;
    }
    dirty_ = true;
    return true;
}

void WindowInspector::point(int x, int y) {
    pointer_x_ = x;
    pointer_y_ = y;
    const bool paused = control_.paused();
    const emu::RefreshEvents& refresh = paused ? log_.current() : log_.last();
    const EventViewBox box = inspector_event_box(refresh.raster);
    int pointed = event_at(box, refresh.events, x, y);
    // Paused, the refresh before is drawn faint behind: its writes too.
    const bool before = pointed < 0 && paused && (pointed = event_at(box, log_.last().events, x, y)) >= 0;
    if (pointed != pointed_ || before != pointed_before_) dirty_ = true;
    pointed_ = pointed;
    pointed_before_ = before;
}

void WindowInspector::frame_shown(const emu::Frame& frame) {
    frame_ = frame;
    if (++frames_ % kRunningRedrawInterval == 0) dirty_ = true;
}

void WindowInspector::wait_paused() {
    if (!control_.paused()) return;
    ++pauses_;
    // Each pause (a step's end too) shows the machine as it is now.
    dirty_ = true;
    while (control_.paused() && !machine_.stop_requested()) wait_(kPausedWaitMs);
}

void WindowInspector::render() {
    if (dirty_) redraw();
    if (!texture_) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void WindowInspector::redraw() {
    dirty_ = false;
    if (frame_.width <= 0) return;
    const bool paused = control_.paused();
    InspectorView view;
    view.frame = &frame_;
    view.machine = &machine_;
    view.events = paused ? &log_.current() : &log_.last();
    view.events_before = paused ? &log_.last() : nullptr;
    if (paused) view.beam = control_.beam_place();
    point(pointer_x_, pointer_y_);
    dirty_ = false;
    view.pointed = pointed_;
    view.pointed_before = pointed_before_;
    view.status = status();
    const emu::RgbImage picture = inspector_picture(view);
    if (!texture_) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, picture.width,
                                     picture.height);
        if (!texture_) return;
        // On a screen smaller than the picture the window shrinks it: blended,
        // its text stays readable, where dropping rows of dots would cut letters.
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    }
    SDL_UpdateTexture(texture_, nullptr, picture.rgb.data(), picture.width * 3);
}

std::string WindowInspector::status() const {
    const std::string keys = "F12 closes  Space pause/resume  N step a scan line  F step a refresh";
    if (!control_.paused()) return "running   " + keys;
    const emu::LineEnd& beam = control_.beam();
    return format("paused after refresh %" PRIu64 " line %d   ", beam.frame, beam.line) + keys;
}

// Open: the window as large as the inspector's picture, or as large as fits
// on the screen; closed: as it was.
void WindowInspector::fit_window(bool open) {
    if (!open) {
        SDL_RenderSetLogicalSize(renderer_, kLogicalPictureWidth, kLogicalPictureHeight);
        if (closed_width_ > 0) SDL_SetWindowSize(window_, closed_width_, closed_height_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    SDL_GetWindowSize(window_, &closed_width_, &closed_height_);
    SDL_RenderSetLogicalSize(renderer_, kInspectorWidth, kInspectorHeight);
    int width = kInspectorWidth, height = kInspectorHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && (width > usable.w || height > usable.h)) {
        const double scale = std::min(static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height);
        width = static_cast<int>(width * scale);
        height = static_cast<int>(height * scale);
    }
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

}  // namespace host
