// A program in a web page: the emulated PC, the display layer and the program
// (its program_main), compiled to WebAssembly, with the page's script
// (page/page.js) around it. mx_add_program compiles this entry into each
// program's module.
//
// The program runs as it does in the window: inside web_run, the machine
// hands each finished refresh to PageSink::on_frame, which waits until the
// refresh is due at the adapter's own rate and draws it. The wait returns to
// the browser (emscripten_sleep, made possible by Asyncify), which meanwhile
// draws, takes keys and runs the page; calls from the page (a key, another
// machine profile) reach the machine between two refreshes.
//
// The same entry plays the program unpaced for Node: the golden refreshes test
// and the benchmark.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "emu/event_log.h"
#include "emu/line_hook.h"
#include "emu/machine.h"
#include "host/keyboard.h"
#include "host/pacing.h"
#include "host/picture.h"
#include "host/session.h"
#include "host/text_screen.h"
#include "platform/platform.h"
#include "inspector_json.h"

// The page's side, in JavaScript. Each hook is optional on Module.
EM_JS(void, page_draw, (const uint8_t* rgba, int width, int height), {
    if (Module.onPicture) Module.onPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// A hidden page, or one the visitor paused, keeps the show waiting.
EM_JS(int, page_hidden, (), {
    if (Module.isPaused && Module.isPaused()) return 1;
    return typeof document !== 'undefined' && document.hidden ? 1 : 0;
});
EM_JS(void, page_refresh_shown, (double virtual_seconds), {
    if (Module.onRefreshShown) Module.onRefreshShown(virtual_seconds);
});
EM_JS(void, page_console, (const char* text, const uint8_t* bytes, int length), {
    if (Module.onConsole) Module.onConsole(UTF8ToString(text), HEAPU8.slice(bytes, bytes + length));
});
// The line hook's questions (web_line_hook): whether to hold the program
// after a scan line, and whether it is still held.
EM_JS(int, page_line_end, (double frame, int line), {
    return Module.onLineEnd && Module.onLineEnd(frame, line) ? 1 : 0;
});
EM_JS(int, page_line_held, (), {
    return Module.lineHeld && Module.lineHeld() ? 1 : 0;
});
EM_JS(int, page_wants_picture, (double picoseconds), {
    return Module.wantsPicture && Module.wantsPicture(picoseconds) ? 1 : 0;
});
EM_JS(void, page_take_picture, (const uint8_t* rgb, int width, int height), {
    Module.takePicture(HEAPU8.slice(rgb, rgb + width * height * 3), width, height);
});

namespace {

using Clock = host::FramePacer::Clock;

// How often a hidden or paused page looks whether it goes on (or steps).
constexpr int kHiddenPollMs = 30;
constexpr int kRgbaBytes = 4;
constexpr uint8_t kOpaque = 0xFF;

// The refresh on the page now, for the inspector.
web::ShownRefresh shown_refresh;

// What the program wrote to standard output, handed to the page as it comes:
// its bytes, and the text screen that the DOS console wrote them on.
class ConsoleFeed {
public:
    ConsoleFeed(const emu::Machine& machine, const EmuRuntime& runtime) : machine_(machine), runtime_(runtime) {}

    void update() {
        const std::string& bytes = runtime_.captured_stdout();
        if (bytes.size() == sent_) return;
        sent_ = bytes.size();
        page_console(host::text_screen(machine_).c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<int>(bytes.size()));
    }

private:
    const emu::Machine& machine_;
    const EmuRuntime& runtime_;
    size_t sent_ = 0;
};

// Shows each refresh at its own time.
class PageSink : public emu::FrameSink {
public:
    explicit PageSink(ConsoleFeed& console) : console_(console) {}

    void on_frame(const emu::Frame& frame) override {
        convert(frame);
        // Asked once a refresh: a step of the paused page lets one through.
        if (page_hidden()) {
            // Paused: this refresh is shown at once and the program waits
            // after it, so that the inspector reads the registers of the
            // picture shown (a hidden page shows it too, unseen). A page
            // paused from the start shows nothing until it plays.
            if (shown_any_) show(frame);
            wait_while_hidden();
            if (shown_any_) return;
        }
        wait_until(pacer_.due(frame.time, Clock::now()));
        show(frame);
    }

private:
    // The picture the window would show, as the canvas takes it (RGBA).
    void convert(const emu::Frame& frame) {
        emu::RgbImage picture = host::frame_picture(frame, false);
        if (picture.width <= 0 || picture.height <= 0) return;
        if (picture.width == width_ && picture.height == height_ && picture.rgb == shown_rgb_) return;
        width_ = picture.width;
        height_ = picture.height;
        const size_t pixels = static_cast<size_t>(width_) * height_;
        rgba_.resize(pixels * kRgbaBytes);
        for (size_t p = 0; p < pixels; ++p) {
            rgba_[p * 4] = picture.rgb[p * 3];
            rgba_[p * 4 + 1] = picture.rgb[p * 3 + 1];
            rgba_[p * 4 + 2] = picture.rgb[p * 3 + 2];
            rgba_[p * 4 + 3] = kOpaque;
        }
        shown_rgb_ = std::move(picture.rgb);
        changed_ = true;
    }

    void show(const emu::Frame& frame) {
        if (changed_) page_draw(rgba_.data(), width_, height_);
        changed_ = false;
        shown_any_ = true;
        shown_refresh = {frame.number, frame.time};
        page_refresh_shown(host::virtual_to_seconds(frame.time));
        console_.update();
    }

    // A hidden page stops the show where it is; shown again, it goes on from
    // there at once rather than racing through the time it was away.
    void wait_while_hidden() {
        do {
            emscripten_sleep(kHiddenPollMs);
        } while (page_hidden());
        pacer_.resume();
    }

    // Returns to the browser at least once per refresh, so that it can draw
    // and take keys even when the show is behind.
    void wait_until(Clock::time_point due) {
        bool yielded = false;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            if (left <= 0) break;
            emscripten_sleep(static_cast<unsigned>(left));
            yielded = true;
        }
        if (!yielded) emscripten_sleep(0);
    }

    ConsoleFeed& console_;
    host::FramePacer pacer_;
    std::vector<uint8_t> shown_rgb_;
    std::vector<uint8_t> rgba_;
    int width_ = 0;
    int height_ = 0;
    bool changed_ = false;
    bool shown_any_ = false;
};

// Unpaced, for Node: every refresh is scanned out; the pictures that the
// caller asks for by the refresh's virtual time in picoseconds (exact in a
// double for days) go to Module.takePicture as RGB.
class UnpacedSink : public emu::FrameSink {
public:
    void on_frame(const emu::Frame& frame) override {
        shown_refresh = {frame.number, frame.time};
        if (!page_wants_picture(static_cast<double>(frame.time))) return;
        emu::RgbImage picture = host::frame_picture(frame, false);
        page_take_picture(picture.rgb.data(), picture.width, picture.height);
    }
};

// The screen the program left, banner and all, drawn by the refreshes that
// follow its end (not past the time limit: the screen then stays as it was).
void show_last_screen(host::Session& session, emu::FrameSink& sink) {
    constexpr emu::Picoseconds kTwoRefreshes = emu::kPicosecondsPerSecond / 35;
    const emu::Picoseconds now = session.machine().now();
    session.run_on(&sink, now, now + kTwoRefreshes, [] { return false; });
}

const emu::Profile* profile_at(int index) {
    auto profiles = emu::machine_profiles();
    if (index < 0 || index >= static_cast<int>(profiles.size())) return nullptr;
    return &profiles[index];
}

// Holds the program after the scan lines the page asks for (a step of one
// line): the wait returns to the browser, as a refresh's does.
class PageLineHook : public emu::LineHook {
public:
    // Lines that ended by `place` are no step: the line before the refresh
    // handed over last ends as it is handed, and is told after it. (By place,
    // not time: the time told with it is the next event's when the hook was
    // set during the handing over.)
    void arm(const emu::BeamPlace& place) { armed_ = place; }
    bool holding() const { return holding_; }

    void on_line_end(const emu::LineEnd& end) override {
        const bool before = end.frame < armed_.frame || (end.frame == armed_.frame && end.line < armed_.line);
        if (before || !page_line_end(static_cast<double>(end.frame), end.line)) return;
        holding_ = true;
        do {
            emscripten_sleep(kHiddenPollMs);
        } while (page_line_held());
        holding_ = false;
    }

private:
    emu::BeamPlace armed_{0, 0, 0};
    bool holding_ = false;
};

// The show under way, reached by the page's calls between two refreshes.
emu::Machine* running_machine = nullptr;
// Its writes, logged while the inspector is open (web_inspect_log).
emu::EventLog* running_log = nullptr;
bool log_wanted = false;
bool log_attached = false;
PageLineHook line_hook;

void attach_log(bool attach) {
    if (!running_machine || !running_log || attach == log_attached) return;
    if (attach) {
        running_machine->add_trace_sink(running_log);
    } else {
        running_machine->remove_trace_sink(running_log);
    }
    log_attached = attach;
}

// The writes of the refresh the page asked for last, held so that their
// details stay those of the marks drawn.
emu::RefreshEvents held_events;
std::vector<int32_t> held_table;
double finished_virtual_seconds = 0.0;  // where the last show ended
char key_code[32];  // the name of a key, from the page

constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4, kCapsLockBit = 8;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int web_profile_count() { return static_cast<int>(emu::machine_profiles().size()); }
EMSCRIPTEN_KEEPALIVE const char* web_profile_name(int index) {
    const emu::Profile* profile = profile_at(index);
    return profile ? profile->name : "";
}
EMSCRIPTEN_KEEPALIVE const char* web_profile_description(int index) {
    const emu::Profile* profile = profile_at(index);
    return profile ? profile->description : "";
}
EMSCRIPTEN_KEEPALIVE int web_default_profile() {
    auto profiles = emu::machine_profiles();
    for (size_t i = 0; i < profiles.size(); ++i) {
        if (&profiles[i] == &emu::default_profile()) return static_cast<int>(i);
    }
    return 0;
}

// Another machine profile for the show under way, from its next access on.
EMSCRIPTEN_KEEPALIVE void web_set_profile(int index) {
    const emu::Profile* profile = profile_at(index);
    if (profile && running_machine) running_machine->set_profile(*profile);
}

// Where the page writes the name of a key before web_key. (The page
// calls in directly while the show waits in a refresh: a call through ccall
// would be taken for the show's own return.)
EMSCRIPTEN_KEEPALIVE char* web_key_code_buffer() { return key_code; }
EMSCRIPTEN_KEEPALIVE int web_key_code_size() { return static_cast<int>(sizeof key_code); }

// A key pressed on the page, named in web_key_code_buffer() as
// KeyboardEvent.code names it, with the key's ASCII character (0: none) and
// the modifier bits above. Returns 1 when it went into the BIOS keyboard
// buffer of the show under way.
EMSCRIPTEN_KEEPALIVE int web_key(int character, int modifiers) {
    if (!running_machine) return 0;
    host::KeyPress press;
    key_code[sizeof key_code - 1] = '\0';
    auto usage = host::key_usage_of_code(key_code);
    press.key = usage ? *usage : 0;
    if (character > 0 && character < 0x80) press.character = static_cast<char>(character);
    press.shift = (modifiers & kShiftBit) != 0;
    press.ctrl = (modifiers & kCtrlBit) != 0;
    press.alt = (modifiers & kAltBit) != 0;
    press.caps_lock = (modifiers & kCapsLockBit) != 0;
    auto word = host::bios_keystroke(press);
    if (!word) return 0;
    running_machine->press_key(*word);
    return 1;
}

// The inspector's snapshot of the show under way (inspector_json.h): JSON
// text, empty when no show runs. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* web_inspect() {
    static std::string json;
    json = running_machine ? web::inspector_json(*running_machine, shown_refresh) : std::string();
    return json.c_str();
}

// Video memory of the show under way, four bytes an address (planes 0-3), in
// a buffer of web::kVideoMemoryBytes valid until the next call; null when no
// show runs.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_inspect_memory() {
    static std::vector<uint8_t> bytes;
    if (!running_machine) return nullptr;
    bytes.resize(web::kVideoMemoryBytes);
    web::copy_video_memory(*running_machine, bytes.data());
    return bytes.data();
}

// The event log: on while the inspector is open (1), off (0): only then does
// each write cost its entry.
EMSCRIPTEN_KEEPALIVE void web_inspect_log(int on) {
    log_wanted = on != 0;
    attach_log(log_wanted);
}

// The writes of the last whole refresh (`under_way` 0) or of the refresh
// under way, to the beam (1): the header as JSON (web::events_json), held
// with the table of web_inspect_event_table until the next call; empty
// when no show runs or the log is off.
EMSCRIPTEN_KEEPALIVE const char* web_inspect_events(int under_way) {
    static std::string json;
    json.clear();
    if (!running_machine || !running_log || !log_attached) return json.c_str();
    // Refreshes that made no write yet are seen too; but held after a line,
    // the refresh under way is that line's, whatever the access crossing it
    // has reached.
    if (!line_hook.holding()) running_log->roll_to(running_machine->beam_place(running_machine->now()).frame);
    held_events = under_way ? running_log->current() : running_log->last();
    held_table = web::event_table(held_events);
    json = web::events_json(held_events);
    return json.c_str();
}
EMSCRIPTEN_KEEPALIVE const int32_t* web_inspect_event_table() { return held_table.data(); }

// One write of those held, in words (web::event_json); empty past the last.
EMSCRIPTEN_KEEPALIVE const char* web_inspect_event(int index) {
    static std::string json;
    json.clear();
    if (index >= 0 && static_cast<size_t>(index) < held_events.events.size())
        json = web::event_json(held_events.events[static_cast<size_t>(index)]);
    return json.c_str();
}

// The line hook on (1) or off (0) for the show under way: on, the page hears
// of every scan line's end (Module.onLineEnd) and may hold the program there;
// it makes every line start a beam event, so it is on only while stepping.
EMSCRIPTEN_KEEPALIVE void web_line_hook(int on) {
    if (!running_machine) return;
    const emu::Picoseconds now = running_machine->now();
    line_hook.arm(running_machine->beam_place(std::max(now, shown_refresh.time)));
    running_machine->set_line_hook(on ? &line_hook : nullptr);
}

EMSCRIPTEN_KEEPALIVE double web_virtual_seconds() {
    return running_machine ? host::virtual_to_seconds(running_machine->now()) : finished_virtual_seconds;
}

// Plays the show once on machine profile `profile`; returns the program's exit
// status. `paced`: on the page at 70 Hz; otherwise as fast as it goes, for
// Node. A key (the space bar) is pressed at `key_at` seconds of virtual time
// and the machine stopped at `stop_at`, when these are not negative.
EMSCRIPTEN_KEEPALIVE int web_run(int profile, int paced, double key_at, double stop_at) {
    host::SessionSettings settings;
    settings.entry = program_main;
    settings.profile = profile_at(profile);
    settings.capture_output = true;
    if (key_at >= 0) settings.key_at = host::seconds_to_virtual(key_at);
    if (stop_at >= 0) settings.stop_at = host::seconds_to_virtual(stop_at);
    host::Session session(settings);
    emu::Machine& machine = session.machine();

    ConsoleFeed console(machine, session.runtime());
    PageSink page(console);
    UnpacedSink unpaced;
    emu::FrameSink& sink = paced ? static_cast<emu::FrameSink&>(page) : unpaced;
    emu::EventLog log(machine);
    running_machine = &machine;
    running_log = &log;
    attach_log(log_wanted);
    ProgramResult result = session.run(&sink);
    if (paced && !result.stopped) show_last_screen(session, sink);
    console.update();
    finished_virtual_seconds = host::virtual_to_seconds(machine.now());
    attach_log(false);
    machine.set_line_hook(nullptr);
    running_log = nullptr;
    running_machine = nullptr;
    return host::Session::exit_status(result);
}

}  // extern "C"
