// The virtual clock: the machine's time, in picoseconds from power-on, and
// what each access of the program is charged.
//
// An access is charged before it is done: the program's own instructions
// set up with it (which its backend charges, platform/emu/), then what the
// hardware takes (an IN or OUT the bus's delay, a string instruction one
// instruction per word or byte it moves, a BIOS call the BIOS's code, all at
// the profile's speed, emu/profile.h). An access at or after the stop time,
// or after a stop request, throws MachineStopped instead; other time passes
// unchecked (a pause, the code after a block move, the skipped polls).
// Not emulated: the timer interrupt and anything else that would run between
// the program's accesses; time is what they cost.
#pragma once

#include <atomic>

#include "emu/frame.h"
#include "emu/profile.h"

namespace emu {

// Thrown from inside a machine access when the run must stop: a time limit was
// reached or the host asked to stop. The host catches it around the program.
struct MachineStopped {};

class VirtualClock {
public:
    static constexpr Picoseconds kNever = INT64_MAX;

    explicit VirtualClock(const Profile& profile) : profile_(profile) {}

    Picoseconds now() const { return now_; }
    const Profile& profile() const { return profile_; }
    // Another processor from the next access on, as a turbo switch would.
    void set_profile(const Profile& profile) { profile_ = profile; }
    Picoseconds instructions(int count) const { return profile_.instructions(count); }

    // Instructions that set up the next access, charged with it.
    void set_up(Picoseconds duration) { setup_ += duration; }
    Picoseconds setup() const { return setup_; }
    // An access of `cost` after its set-up; throws when the machine is stopped.
    void access(Picoseconds cost) {
        if (stopped()) throw MachineStopped{};
        now_ += setup_ + cost;
        setup_ = 0;
    }
    // Time that passes unchecked.
    void pass(Picoseconds duration) { now_ += duration; }
    // The next beam event (emu/beam_scheduler.h sets it): the machine handles
    // the events due once the clock has reached it.
    void set_alarm(Picoseconds time) { alarm_ = time; }
    Picoseconds alarm() const { return alarm_; }
    bool alarm_rung() const { return now_ >= alarm_; }

    bool stopped() const { return stop_requested() || now_ >= stop_time_; }
    bool stop_requested() const { return stop_requested_.load(std::memory_order_relaxed); }
    // The one call that another thread (a window's event loop) may make while
    // the program runs: the flag is atomic and read by every access.
    void request_stop() { stop_requested_.store(true, std::memory_order_relaxed); }
    void stop_at(Picoseconds time) { stop_time_ = time; }
    Picoseconds stop_time() const { return stop_time_; }

private:
    Profile profile_;  // a copy: callers may pass a temporary
    Picoseconds now_ = 0;
    Picoseconds setup_ = 0;
    Picoseconds stop_time_ = kNever;
    Picoseconds alarm_ = kNever;
    std::atomic<bool> stop_requested_{false};
};

}  // namespace emu
