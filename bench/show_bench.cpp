// The whole show headless on the emulated PC, every refresh scanned out into
// a discarding sink: virtual seconds per wall second ("virtual/wall").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>

#include "host/session.h"
#include "show/show.h"

namespace {

// One run of the 13-page script lasts about 240 virtual seconds, and page 13
// is under way at 235 s: a key pressed then ends the show after the script,
// with its fade-out, the text mode and the banner. SHOW_BENCH_KEY_SECONDS may
// ask for less, for profiling under a slow tool; the machine stops the
// program a minute after the key whatever happens.
emu::Picoseconds key_time() {
    const char* seconds = std::getenv("SHOW_BENCH_KEY_SECONDS");
    return (seconds ? std::atoll(seconds) : 235) * emu::kPicosecondsPerSecond;
}
constexpr emu::Picoseconds kStopAfterKey = 60 * emu::kPicosecondsPerSecond;

struct Discard : emu::FrameSink {
    void on_frame(const emu::Frame& frame) override {
        ++frames;
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    uint64_t frames = 0;
};

// Argument 1: every refresh scanned out (the measure that counts); 0: no
// frame sink, to show what the scan-out adds. "virtual/cpu" uses the
// process's processor time, steadier than wall time on a shared machine.
// A whole show takes a fraction of a second, where one busy moment of a
// shared machine weighs much: five shows, the ratios over all five and the
// best one's ("best virtual/wall").
void BM_WholeShow(benchmark::State& state) {
    const bool scan_out = state.range(0) != 0;
    double virtual_seconds = 0, wall = 0, cpu = 0, frames = 0, best = 0;
    for (auto _ : state) {
        host::SessionSettings settings;
        settings.entry = program_main;
        settings.key_at = key_time();
        settings.stop_at = key_time() + kStopAfterKey;
        settings.capture_output = true;
        host::Session session(settings);
        Discard sink;
        const std::clock_t cpu_start = std::clock();
        const auto start = std::chrono::steady_clock::now();
        ProgramResult result = session.run(scan_out ? &sink : nullptr);
        const double this_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        if (result.stopped) state.SkipWithError("the show did not end after the key");
        const double this_virtual = host::virtual_to_seconds(session.machine().now());
        best = std::max(best, this_virtual / this_wall);
        wall += this_wall;
        virtual_seconds += this_virtual;
        frames += static_cast<double>(sink.frames);
    }
    state.counters["virtual/wall"] = virtual_seconds / wall;
    state.counters["virtual/cpu"] = virtual_seconds / cpu;
    state.counters["best virtual/wall"] = best;
    state.counters["refreshes"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeShow)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(5);

}  // namespace
