// The whole show headless on the emulated PC, every refresh scanned out into
// a discarding sink: virtual seconds per wall second ("virtual/wall").
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdlib>

#include "emu/machine.h"
#include "platform/emu/runtime.h"
#include "show/show.h"

namespace {

// One run of the 13-page script lasts about 245 virtual seconds; the machine
// stops the program at that point (SHOW_BENCH_SECONDS may ask for less, for
// profiling under a slow tool).
emu::Picoseconds script_time() {
    const char* seconds = std::getenv("SHOW_BENCH_SECONDS");
    return (seconds ? std::atoll(seconds) : 245) * emu::kPicosecondsPerSecond;
}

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
void BM_WholeShow(benchmark::State& state) {
    const bool scan_out = state.range(0) != 0;
    double virtual_seconds = 0, wall = 0, cpu = 0, frames = 0;
    for (auto _ : state) {
        emu::Machine machine;
        EmuRuntime runtime;
        runtime.capture_output(true);
        Discard sink;
        if (scan_out) machine.set_frame_sink(&sink);
        machine.stop_at(script_time());
        const std::clock_t cpu_start = std::clock();
        const auto start = std::chrono::steady_clock::now();
        ProgramResult result = run_program(machine, runtime, show_main);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        benchmark::DoNotOptimize(result);
        virtual_seconds += static_cast<double>(machine.now()) / 1e12;
        frames += static_cast<double>(sink.frames);
    }
    state.counters["virtual/wall"] = virtual_seconds / wall;
    state.counters["virtual/cpu"] = virtual_seconds / cpu;
    state.counters["refreshes"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeShow)->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
