// The whole show headless on the emulated PC, every refresh scanned out into
// a discarding sink: virtual seconds per wall second ("virtual/wall").
#include <benchmark/benchmark.h>

#include <chrono>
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

void BM_WholeShow(benchmark::State& state) {
    double virtual_seconds = 0, wall = 0, frames = 0;
    for (auto _ : state) {
        emu::Machine machine;
        EmuRuntime runtime;
        runtime.capture_output(true);
        Discard sink;
        machine.set_frame_sink(&sink);
        machine.stop_at(script_time());
        auto start = std::chrono::steady_clock::now();
        ProgramResult result = run_program(machine, runtime, show_main);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(result);
        virtual_seconds += static_cast<double>(machine.now()) / 1e12;
        frames += static_cast<double>(sink.frames);
    }
    state.counters["virtual/wall"] = virtual_seconds / wall;
    state.counters["refreshes"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeShow)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
