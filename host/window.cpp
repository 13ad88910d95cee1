// The machine runs on this thread inside run_program; every finished refresh
// reaches WindowSink::on_frame, which shows it, waits (handling window events)
// until its wall-clock time is due, and returns to the machine. Between
// refreshes the process sleeps in SDL_WaitEventTimeout. When the program has
// ended, the window goes on showing the text screen it left (the banner) until
// a key is pressed or the window is closed, as a DOS viewer is left with it.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "host/display_loss.h"
#include "host/image.h"
#include "host/keyboard_sdl.h"
#include "host/pacing.h"
#include "host/program_info.h"
#include "host/session.h"
#include "host/trace_writer.h"
#include "host/window.h"
#include "host/window_inspector.h"

namespace host {

namespace {

// The picture is shown at 4:3, as a VGA monitor shows every mode.
constexpr int kLogicalWidth = 640;
constexpr int kLogicalHeight = 480;
constexpr int kDefaultScale = 2;  // a 1280x960 window, smaller if the screen is

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

// A file name for a screenshot in the current folder that is not taken yet.
std::string screenshot_name() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string(program_info().name) + "-" + stamp + ".png";
    for (int n = 2; std::filesystem::exists(name); ++n) {
        name = std::string(program_info().name) + "-" + stamp + "-" + std::to_string(n) + ".png";
    }
    return name;
}

class WindowSink : public emu::FrameSink {
public:
    WindowSink(emu::Machine& machine, SDL_Window* window, SDL_Renderer* renderer, bool scanlines,
               DisplayLossGuard& loss_guard)
        : machine_(machine), window_(window), renderer_(renderer), scanlines_(scanlines), loss_guard_(loss_guard),
          inspector_(machine, window, renderer, [this](int ms) { wait_paused(ms); }) {}

    void on_frame(const emu::Frame& frame) override {
        if (closed_) return;
        if (frame.number % kLossCheckInterval == 0) loss_guard_.check();
        last_frame_ = frame;
        update_texture(frame);
        if (inspector_.is_open()) {
            inspector_.frame_shown(frame);
            needs_present_ = needs_present_ || inspector_.dirty();
        }
        // After a pause the show goes on from where it was, without racing.
        if (inspector_.pauses() != pauses_seen_) {
            pauses_seen_ = inspector_.pauses();
            pacer_.resume();
        }
        wait_until(pacer_.due(frame.time, FramePacer::Clock::now()));
        // Not into a window closed or gone while waiting. Asked first (one
        // round trip a picture): Mesa's software OpenGL may crash when the
        // window it sends a picture to is no longer there.
        if (needs_present_ && !closed_) {
            loss_guard_.check();
            if (!closed_) present();
        }
        handle_events(0);
    }

    bool closed() const { return closed_; }
    // Keystrokes typed in the window (shortcuts and lone modifiers aside).
    uint64_t keys_pressed() const { return keys_pressed_; }
    uint64_t presents() const { return presents_; }

    // Ends the show at once, as closing the window does.
    void close() {
        if (closed_) return;
        closed_ = true;
        machine_.request_stop();
    }

    // The renderer SDL chose, for --stats.
    std::string renderer_name() const {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name ? info.name : "unknown";
    }

private:
    // While the letters scroll the picture changes every second refresh, and
    // not at all while the show waits: an unchanged picture is not sent again.
    void update_texture(const emu::Frame& frame) {
        // One scan line per pixel row where rows are doubled: stretched to 4:3
        // with nearest scaling it looks the same as every scan line, and it is
        // half the pixels to send.
        emu::RgbImage picture = frame_picture(frame, false);
        if (picture.width <= 0 || picture.height <= 0) return;
        if (texture_ && picture.width == shown_.width && picture.height == shown_.height &&
            picture.rgb == shown_.rgb) {
            return;
        }
        if (!texture_ || picture.width != shown_.width || picture.height != shown_.height) {
            texture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                             picture.width, picture.height));
            if (!texture_) return;
        }
        SDL_UpdateTexture(texture_.get(), nullptr, picture.rgb.data(), picture.width * 3);
        shown_ = std::move(picture);
        needs_present_ = true;
    }

    void present() {
        needs_present_ = false;
        ++presents_;
        if (inspector_.is_open()) {
            inspector_.render();
            return;
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        if (texture_) SDL_RenderCopy(renderer_, texture_.get(), nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    // Handles window events until `due`, sleeping in between.
    void wait_until(FramePacer::Clock::time_point due) {
        for (;;) {
            auto left = due - FramePacer::Clock::now();
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
            if (ms <= 0 || closed_) break;
            handle_events(static_cast<int>(ms));
        }
        // The last fraction of a millisecond.
        std::this_thread::sleep_until(due);
    }

    // Waits up to timeout_ms for a first event, then takes all waiting ones.
    void handle_events(int timeout_ms) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, timeout_ms)) return;
        do {
            handle(event);
        } while (SDL_PollEvent(&event));
    }

    void handle(const SDL_Event& event) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
            close();
        } else if (event.type == SDL_KEYDOWN) {
            key(event.key);
        } else if (event.type == SDL_MOUSEMOTION && inspector_.is_open()) {
            inspector_.point(event.motion.x, event.motion.y);
            needs_present_ = needs_present_ || inspector_.dirty();
        } else if (event.type == SDL_WINDOWEVENT) {
            // Shown again, resized, or full screen toggled: draw the picture afresh.
            needs_present_ = true;
        }
    }

    void key(const SDL_KeyboardEvent& event) {
        const SDL_Keysym& k = event.keysym;
        if (k.scancode == SDL_SCANCODE_RETURN && (k.mod & KMOD_ALT)) {
            if (!event.repeat) toggle_fullscreen();
            return;
        }
        if (k.scancode == SDL_SCANCODE_F5 && (k.mod & KMOD_CTRL)) {
            if (!event.repeat) screenshot();
            return;
        }
        if (k.scancode == SDL_SCANCODE_F12) {
            if (!event.repeat) toggle_inspector();
            return;
        }
        if (inspector_.is_open() && inspector_.key(k.sym)) {
            needs_present_ = true;
            return;
        }
        if (event.repeat) return;
        if (auto code = bios_keystroke(k)) {
            ++keys_pressed_;
            machine_.press_key(*code);
        }
    }

    void toggle_inspector() {
        inspector_.toggle();
        needs_present_ = true;
    }

    // The program's thread while the inspector holds it paused: the window's
    // events, and the picture drawn again when asked.
    // A window gone meanwhile is noticed here too (one round trip a wait).
    void wait_paused(int timeout_ms) {
        handle_events(timeout_ms);
        loss_guard_.check();
        if (!closed_ && (needs_present_ || inspector_.dirty())) present();
    }

    void toggle_fullscreen() {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void screenshot() {
        if (last_frame_.width <= 0) return;
        std::string name = screenshot_name();
        std::string error;
        if (write_png(name, frame_picture(last_frame_, scanlines_), error)) {
            std::error_code ec;
            auto where = std::filesystem::absolute(name, ec);
            say("screenshot saved to %s", (ec ? name : where.string()).c_str());
        } else {
            say("screenshot failed: %s", error.c_str());
        }
    }

    // About twice a second.
    static constexpr uint64_t kLossCheckInterval = 35;

    emu::Machine& machine_;
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool scanlines_;
    DisplayLossGuard& loss_guard_;
    std::unique_ptr<SDL_Texture, WindowDeleter> texture_;
    emu::RgbImage shown_;  // the picture in the texture
    bool needs_present_ = false;
    uint64_t presents_ = 0;
    FramePacer pacer_;
    emu::Frame last_frame_;
    bool closed_ = false;
    uint64_t keys_pressed_ = 0;
    WindowInspector inspector_;
    uint64_t pauses_seen_ = 0;
};

// The default window size: twice 640x480, or what fits on the screen.
void window_size(int& width, int& height) {
    width = kLogicalWidth * kDefaultScale;
    height = kLogicalHeight * kDefaultScale;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        while (width > kLogicalWidth && (width > usable.w || height > usable.h)) {
            width -= kLogicalWidth / 4;
            height -= kLogicalHeight / 4;
        }
    }
}

}  // namespace

bool display_named() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// SDL falls back to drivers that show nothing when the display cannot be
// reached; those count as no window unless SDL_VIDEODRIVER asks for them.
bool invisible_driver_chosen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    std::string name = driver;
    if (name != "offscreen" && name != "dummy") return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || name != asked;
}

int run_window(const Options& options) {
    // From SDL's start to its end: the window may be destroyed from outside
    // at any moment, even while it is being made.
    DisplayLossGuard loss_guard;
    // Only DISPLAY named: go straight to X11 rather than let a Wayland probe
    // complain about a session that is not there.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!wayland || !*wayland) && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    bool initialised = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (!initialised || invisible_driver_chosen()) {
        std::string reason = initialised ? "no display could be reached" : SDL_GetError();
        say("cannot open a window (%s); use --headless or --record FILE", reason.c_str());
        SDL_Quit();
        return 1;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    int width = 0, height = 0;
    window_size(width, height);
    std::unique_ptr<SDL_Window, WindowDeleter> window(
        SDL_CreateWindow(program_info().title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    std::unique_ptr<SDL_Renderer, WindowDeleter> renderer;
    if (window) renderer.reset(SDL_CreateRenderer(window.get(), -1, 0));
    // After the renderer, which may have made the window anew for its own use.
    loss_guard.watch(window.get());
    if (!window || !renderer) {
        say("cannot open a window (%s); use --headless or --record FILE", SDL_GetError());
        renderer.reset();
        window.reset();
        SDL_Quit();
        return 1;
    }
    // Letterboxed 4:3 at any window size.
    SDL_RenderSetLogicalSize(renderer.get(), kLogicalWidth, kLogicalHeight);
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_RenderPresent(renderer.get());

    Session session(session_settings(options, false));
    bool trace_failed = false;
    std::unique_ptr<TraceWriter> trace = start_trace(options.trace_path, session.machine(), trace_failed);
    ProgramResult result;
    if (trace_failed) {
        renderer.reset();
        window.reset();
        SDL_Quit();
        return 1;
    }
    {
        // The sink's texture goes before the renderer.
        WindowSink sink(session.machine(), window.get(), renderer.get(), options.scanlines, loss_guard);
        loss_guard.on_loss([&sink] { sink.close(); });
        result = session.run(&sink);
        if (!result.stopped && !result.aborted && !sink.closed()) {
            const uint64_t keys = sink.keys_pressed();
            session.run_on(&sink, session.machine().now(), INT64_MAX,
                           [&] { return sink.closed() || sink.keys_pressed() != keys; });
        }
        loss_guard.on_loss(nullptr);
        if (options.stats) {
            say("%llu pictures drawn by SDL's %s renderer on its %s video driver",
                static_cast<unsigned long long>(sink.presents()), sink.renderer_name().c_str(),
                SDL_GetCurrentVideoDriver());
        }
    }
    if (options.stats) session.print_stats(stderr, program_info().name);
    const int status = finish_trace(trace.get(), Session::exit_status(result));

    if (loss_guard.connection_lost()) {
        // Nothing of the window is left on the display to take down. SDL's
        // teardown would hide the window first and wait for the display to
        // confirm it, a wait that never ends on a connection that is gone;
        // the process ends instead, which frees the rest.
        (void)renderer.release();
        (void)window.release();
        say("the connection to the display was closed from outside");
        return status;
    }
    renderer.reset();
    window.reset();
    SDL_Quit();
    return status;
}

}  // namespace host
