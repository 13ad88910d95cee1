// Whole-show recordings as `scroller --record` makes them: the wall seconds
// of one run each for a video (through ffmpeg), a folder of PNG pictures and
// a GIF, with the processor seconds they took (the program's and ffmpeg's)
// and the size of what they wrote.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/program.h"

namespace {

namespace fs = std::filesystem;

double processor_seconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

uintmax_t bytes_in(const fs::path& path) {
    if (!fs::is_directory(path)) return fs::exists(path) ? fs::file_size(path) : 0;
    uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(path)) total += entry.file_size();
    return total;
}

// The banner goes to standard output; it is not what is measured.
class QuietStdout {
public:
    QuietStdout() : saved_(dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

// Argument: 0 video (.mp4), 1 PNG folder, 2 GIF.
void BM_RecordWholeShow(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("recording_bench_" + std::to_string(getpid()));
    const char* names[] = {"show.mp4", "pictures", "show.gif"};
    const fs::path target = dir / names[state.range(0)];
    state.SetLabel(names[state.range(0)]);
    double wall = 0, processor = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (state.range(0) == 1) fs::create_directories(target);
        int status;
        const double processor_start = processor_seconds();
        const auto start = std::chrono::steady_clock::now();
        {
            QuietStdout quiet;
            status = host::runner_main({"--record", target.string()});
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        processor += processor_seconds() - processor_start;
        if (status != 0) state.SkipWithError("the recording failed");
        state.counters["MB"] = static_cast<double>(bytes_in(target)) / 1e6;
    }
    state.counters["wall_s"] = wall / static_cast<double>(state.iterations());
    state.counters["cpu_s"] = processor / static_cast<double>(state.iterations());
    fs::remove_all(dir);
}
BENCHMARK(BM_RecordWholeShow)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
