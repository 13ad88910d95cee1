// The inspector in the window: F12 opens it in place of the bare picture (the
// refresh is part of it, beside the panels, host/inspector.h) and closes it
// again. While it is open, Space pauses the program at the end of the refresh
// under way and resumes it, N steps one scan line and F one refresh
// (host/inspector_control.h); pointing at a write in the event view shows its
// details. The panels follow the program while it runs (a few times a
// second) and at every step while it is paused.
//
// The event log and the line hook are on the machine only while the inspector
// is open: closed, the program runs as fast as without it.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>

#include "emu/event_log.h"
#include "emu/machine.h"
#include "host/inspector.h"
#include "host/inspector_control.h"

namespace host {

class WindowInspector {
public:
    // `wait` handles the window's events for up to the milliseconds given:
    // what the program's thread does while paused.
    WindowInspector(emu::Machine& machine, SDL_Window* window, SDL_Renderer* renderer, std::function<void(int)> wait);
    ~WindowInspector();
    WindowInspector(const WindowInspector&) = delete;
    WindowInspector& operator=(const WindowInspector&) = delete;

    bool is_open() const { return open_; }
    bool paused() const { return control_.paused(); }
    // Whether the picture must be drawn again (the pointer or the machine moved).
    bool dirty() const { return dirty_; }
    // Pauses so far: the window's pacing starts afresh after one.
    uint64_t pauses() const { return pauses_; }
    void toggle();
    // A key pressed while open: true when it is one of the inspector's.
    bool key(SDL_Keycode key);
    // The pointer moved to (x, y) of the picture.
    void point(int x, int y);
    // A refresh was handed over.
    void frame_shown(const emu::Frame& frame);
    // Draws the inspector's picture (afresh when something changed) over the
    // whole render target.
    void render();

private:
    const std::vector<emu::Event>& shown_events() const;
    void wait_paused();
    void redraw();
    void fit_window(bool open);
    std::string status() const;

    emu::Machine& machine_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::function<void(int)> wait_;
    emu::EventLog log_;
    InspectorControl control_;
    SDL_Texture* texture_ = nullptr;
    bool open_ = false;
    bool dirty_ = true;
    uint64_t frames_ = 0;  // refreshes shown while open
    uint64_t pauses_ = 0;
    emu::Frame frame_;     // the last refresh handed over
    int pointer_x_ = -1, pointer_y_ = -1;
    int pointed_ = -1;
    bool pointed_before_ = false;  // in the refresh before, drawn faint
    int closed_width_ = 0, closed_height_ = 0;  // the window's size before opening
};

}  // namespace host
