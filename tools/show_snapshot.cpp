// show_snapshot: plays the show on the emulated PC and saves the screen as it
// was scanned out at given moments, as PNG files scaled up 3 times.
//
//   show_snapshot OUTPUT_DIR SECONDS...
//
// Writes OUTPUT_DIR/snapshot-<ms>.png for each virtual time given (seconds
// from power-on). The run stops after the last one.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emu/frame.h"
#include "emu/machine.h"
#include "platform/emu/runtime.h"
#include "show/show.h"

namespace {

constexpr int kScale = 3;

bool write_png(const std::string& path, const emu::RgbImage& image) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    const int width = image.width * kScale;
    png_set_IHDR(png, info, width, image.height * kScale, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < image.height * kScale; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[static_cast<size_t>(x) * 3 + c] =
                    image.rgb[(static_cast<size_t>(y / kScale) * image.width + x / kScale) * 3 + c];
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

// Saves the first refresh that ends at or after each wanted time.
class Snapshots : public emu::FrameSink {
public:
    Snapshots(std::string dir, std::vector<emu::Picoseconds> times) : dir_(std::move(dir)), times_(std::move(times)) {}

    void on_frame(const emu::Frame& frame) override {
        while (next_ < times_.size() && frame.time >= times_[next_]) {
            const std::string path =
                dir_ + "/snapshot-" + std::to_string(times_[next_] / (emu::kPicosecondsPerSecond / 1000)) + ".png";
            if (write_png(path, emu::frame_to_rgb(frame, false)))
                std::printf("%s\n", path.c_str());
            else
                std::fprintf(stderr, "show_snapshot: cannot write %s\n", path.c_str());
            ++next_;
        }
    }

private:
    std::string dir_;
    std::vector<emu::Picoseconds> times_;
    size_t next_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SECONDS...\n", argv[0]);
        return 2;
    }
    std::vector<emu::Picoseconds> times;
    for (int i = 2; i < argc; ++i)
        times.push_back(static_cast<emu::Picoseconds>(std::atof(argv[i]) * emu::kPicosecondsPerSecond));
    emu::Machine machine;
    EmuRuntime runtime;
    runtime.capture_output(true);
    Snapshots snapshots(argv[1], times);
    machine.set_frame_sink(&snapshots);
    machine.stop_at(times.back() + emu::kPicosecondsPerSecond / 10);
    run_program(machine, runtime, show_main);
    machine.set_frame_sink(nullptr);
    return 0;
}
