// pace: the show's pace on an emulated machine, logged as PACELOG.COM logs it
// in DOSBox (tests/dos/pacelog.S), so that tests/dos/pace.awk reads both:
// every keystroke check and mode set from the show's mode set to 13h to its
// mode set to 03h, in timer counts (1,193,182 a second, 65536 a tick), with a
// key put in TICKS ticks after the first keystroke check.
//
//   pace PROFILE [TICKS] > LOG      (TICKS: default 110, about 6 s)
// PROFILE: a machine profile's name, "default", or instructions a millisecond.
//   pace --profiles                 the profiles: name, cycles, "default"
//   od -An -v -tu2 -w8 LOG | awk -f tests/dos/pace.awk
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/session.h"
#include "platform/platform.h"

namespace {

constexpr double kTimerHz = 1'193'182.0;
constexpr double kTickCounts = 65536.0;
constexpr uint8_t kKindCheck = 1, kKindKey = 2, kKindMode = 0x80;
constexpr emu::Picoseconds kLongest = 600 * emu::kPicosecondsPerSecond;

emu::Picoseconds tick_time(int64_t ticks) {
    return static_cast<emu::Picoseconds>(static_cast<double>(ticks) * kTickCounts / kTimerHz * 1e12);
}

// One 8-byte entry: kind, 0, ticks (low, high word), counter counting down.
void put_entry(std::FILE* out, uint8_t kind, emu::Picoseconds time) {
    const double counts = static_cast<double>(time) * 1e-12 * kTimerHz;
    const auto ticks = static_cast<uint32_t>(counts / kTickCounts);
    const auto into = static_cast<uint32_t>(counts - ticks * kTickCounts);
    const uint16_t counter = static_cast<uint16_t>((65536 - into) & 0xFFFF);
    const uint8_t entry[8] = {kind,
                              0,
                              static_cast<uint8_t>(ticks),
                              static_cast<uint8_t>(ticks >> 8),
                              static_cast<uint8_t>(ticks >> 16),
                              static_cast<uint8_t>(ticks >> 24),
                              static_cast<uint8_t>(counter),
                              static_cast<uint8_t>(counter >> 8)};
    std::fwrite(entry, 1, sizeof entry, out);
}

// Runs the show with a key at `key_time` (or none) and its BIOS calls logged.
std::vector<emu::BiosCall> run(const emu::Profile& profile, emu::Picoseconds key_time, emu::Picoseconds stop) {
    host::SessionSettings settings;
    settings.entry = program_main;
    settings.profile = &profile;
    if (key_time > 0) settings.key_at = key_time;
    settings.stop_at = stop;
    settings.capture_output = true;
    host::Session session(settings);
    session.machine().set_trace(true);
    session.run(nullptr);
    return session.machine().bios_calls();
}

bool is_check(const emu::BiosCall& call) {
    return call.interrupt == emu::bios::kKeyboardInterrupt && call.function == emu::bios::kKeyWaiting;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--profiles") {
        // One line a profile: name, cycles, and "default" on the default one.
        for (const emu::Profile& p : emu::machine_profiles())
            std::printf("%s %d%s\n", p.name, p.cycles, &p == &emu::default_profile() ? " default" : "");
        return 0;
    }
    if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
        std::fprintf(argc < 2 ? stderr : stdout, "usage: pace PROFILE|default|CYCLES [TICKS] > LOG\n");
        return argc < 2 ? 2 : 0;
    }
    // A profile's name, "default", or a number of instructions a millisecond
    // (DOSBox's cycles=fixed N) for a machine between the profiles.
    const std::string name = argv[1];
    const int cycles = std::atoi(name.c_str());
    const emu::Profile numbered = emu::make_profile("cycles", "", cycles > 0 ? cycles : 1);
    const emu::Profile* profile = name == "default" ? &emu::default_profile()
                                  : cycles > 0      ? &numbered
                                                    : emu::find_profile(name);
    if (!profile) {
        std::fprintf(stderr, "pace: unknown machine '%s'\n", argv[1]);
        return 2;
    }
    const int ticks = argc == 3 ? std::atoi(argv[2]) : 110;
    if (ticks <= 0) {
        std::fprintf(stderr, "pace: TICKS must be a positive number\n");
        return 2;
    }
    // The first keystroke check, then the run with the key after TICKS whole
    // ticks counted from the tick it fell in, as PACELOG.COM counts them.
    emu::Picoseconds first = -1;
    for (const emu::BiosCall& call : run(*profile, 0, 60 * emu::kPicosecondsPerSecond))
        if (is_check(call)) {
            first = call.time;
            break;
        }
    if (first < 0) {
        std::fprintf(stderr, "pace: the show made no keystroke check in its first minute\n");
        return 1;
    }
    const auto first_tick = static_cast<int64_t>(static_cast<double>(first) * 1e-12 * kTimerHz / kTickCounts);
    const emu::Picoseconds key = tick_time(first_tick + ticks);
    bool armed = false, keyed = false;
    for (const emu::BiosCall& call : run(*profile, key, key + kLongest)) {
        if (call.interrupt == emu::bios::kVideoInterrupt && call.function == emu::bios::kSetMode) {
            if (call.value == 0x13) armed = true;
            if (armed) put_entry(stdout, static_cast<uint8_t>(kKindMode | call.value), call.time);
            if (call.value == 0x03) armed = false;
        } else if (armed && is_check(call)) {
            put_entry(stdout, kKindCheck, call.time);
            // The check that first sees the key: PACELOG.COM puts it in there.
            if (!keyed && call.time >= key) {
                keyed = true;
                put_entry(stdout, kKindKey, call.time);
            }
        }
    }
    return 0;
}
