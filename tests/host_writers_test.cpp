// The pictures, PNG files, GIF and PNG-folder recordings made from synthetic
// refreshes, and what a failed write leaves behind.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <string>
#include <vector>

#include "emu/frame.h"
#include "host/encoder.h"
#include "host/folder_recorder.h"
#include "host/gif_recorder.h"
#include "host/image.h"
#include "host/mp4_recorder.h"
#include "host/recorder.h"
#include "host/yuv.h"
#include "tests/support/read_png.h"
#include "tests/support/temp_folder.h"

namespace {

using host_test::DecodedPng;
using host_test::read_png;

namespace fs = std::filesystem;

constexpr double kRefreshHz = 70.086;
constexpr emu::Picoseconds kRefresh = static_cast<emu::Picoseconds>(1e12 / kRefreshHz);

// A DAC whose entry i is (i + seed) mod 64 in red, 63 - that in green, and
// (i * 3 + seed) mod 64 in blue, so every entry and every seed differs.
std::vector<uint8_t> test_dac(int seed) {
    std::vector<uint8_t> dac(768);
    for (int i = 0; i < 256; ++i) {
        dac[i * 3] = static_cast<uint8_t>((i + seed) % 64);
        dac[i * 3 + 1] = static_cast<uint8_t>(63 - (i + seed) % 64);
        dac[i * 3 + 2] = static_cast<uint8_t>((i * 3 + seed) % 64);
    }
    return dac;
}

// A double-scanned refresh, `width` x `rows` pixels on 2 * rows scan lines.
// The first scan line of each row holds index 255 (the kept picture must not
// show it); the second holds pixel_of(x, y).
template <typename PixelOf>
emu::Frame test_frame(uint64_t number, int width, int rows, std::vector<uint8_t> dac, PixelOf pixel_of) {
    emu::Frame f;
    f.number = number;
    f.time = static_cast<emu::Picoseconds>(number + 1) * kRefresh;
    f.refresh_hz = kRefreshHz;
    f.width = width;
    f.lines = rows * 2;
    f.row_scan_lines = 2;
    f.pixels.resize(static_cast<size_t>(width) * f.lines);
    for (int line = 0; line < f.lines; ++line) {
        for (int x = 0; x < width; ++x) {
            f.pixels[static_cast<size_t>(line) * width + x] =
                line % 2 == 0 ? 255 : static_cast<uint8_t>(pixel_of(x, line / 2));
        }
    }
    f.line_palette.assign(f.lines, 0);
    f.palettes.push_back(std::move(dac));
    return f;
}

emu::Frame simple_frame(uint64_t number, int seed, int width = 8, int rows = 6) {
    return test_frame(number, width, rows, test_dac(seed),
                      [seed](int x, int y) { return (x + 3 * y + seed) % 250; });
}

class TempDir : public testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }
    std::vector<std::string> files() const { return folder_.names(); }

    host_test::TempFolder folder_;
    const fs::path& dir_ = folder_.path();
};

// --- Pictures -------------------------------------------------------------------

TEST(HostPicture, KeepsTheSecondScanLineOfEveryRowUnlessAskedForAll) {
    emu::Frame f = simple_frame(0, 5);
    host::IndexedPicture half = host::frame_indexed_picture(f, false);
    ASSERT_EQ(half.width, 8);
    ASSERT_EQ(half.height, 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(half.pixels[y * 8 + x], (x + 3 * y + 5) % 250);
    }
    host::IndexedPicture all = host::frame_indexed_picture(f, true);
    EXPECT_EQ(all.height, 12);
    EXPECT_EQ(all.pixels[0], 255);
    // Character rows taller than two scan lines keep every scan line.
    f.row_scan_lines = 4;
    EXPECT_EQ(host::frame_indexed_picture(f, false).height, 12);
}

// The indexed picture (GIF) shows the same colours as frame_to_rgb (PNG, video),
// with one DAC and with the DAC rewritten halfway down the picture.
TEST(HostPicture, IndexedPictureShowsTheColoursOfTheRgbPicture) {
    emu::Frame one = simple_frame(0, 9);
    emu::Frame two = simple_frame(0, 9);
    two.palettes.push_back(test_dac(40));
    for (int line = two.lines / 2; line < two.lines; ++line) two.line_palette[line] = 1;
    for (const emu::Frame* f : {&one, &two}) {
        emu::RgbImage rgb = host::frame_picture(*f, false);
        host::IndexedPicture indexed = host::frame_indexed_picture(*f, false);
        ASSERT_EQ(indexed.width, rgb.width);
        ASSERT_EQ(indexed.height, rgb.height);
        for (size_t p = 0; p < indexed.pixels.size(); ++p) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(indexed.colours[indexed.pixels[p] * 3 + c], rgb.rgb[p * 3 + c]) << "pixel " << p;
            }
        }
    }
    // With one DAC the colour map is that DAC, all 256 entries.
    host::IndexedPicture indexed = host::frame_indexed_picture(one, false);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(indexed.colours[i], emu::dac_to_8bit(one.palettes[0][i]));
}

// The DAC rewritten part-way down: the rows above show entries 0-127 of one
// DAC, the rows below entries 0-127 of another that holds the first one's
// 128-255: 256 distinct colours, each of which the map holds exactly. One
// colour more and the map is the DAC of most lines, over the frame's indices.
TEST(HostPicture, ADacChangedWithinThePictureIndexesUpTo256Colours) {
    std::vector<uint8_t> first(768), second(768);
    for (int i = 0; i < 256; ++i) {
        const std::array<uint8_t, 3> colour{static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 64), 0};
        std::copy(colour.begin(), colour.end(), &first[i * 3]);
        if (i >= 128) std::copy(colour.begin(), colour.end(), &second[(i - 128) * 3]);
    }
    second[128 * 3] = second[128 * 3 + 1] = second[128 * 3 + 2] = 1;  // in neither half's 128
    const int split_row = 95;  // rows 95-199 below the change: most of the picture
    for (const int colours : {256, 257}) {
        SCOPED_TRACE(colours);
        emu::Frame f = test_frame(0, 128, 200, first, [&](int x, int y) {
            return colours == 257 && y == 199 && x == 0 ? 128 : x;
        });
        f.palettes.push_back(second);
        for (int line = 2 * split_row; line < f.lines; ++line) f.line_palette[line] = 1;
        const emu::RgbImage rgb = host::frame_picture(f, false);
        const host::IndexedPicture indexed = host::frame_indexed_picture(f, false);
        ASSERT_EQ(indexed.pixels.size(), 128u * 200);
        if (colours == 256) {
            for (size_t p = 0; p < indexed.pixels.size(); ++p)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(indexed.colours[indexed.pixels[p] * 3 + c], rgb.rgb[p * 3 + c]) << "pixel " << p;
            continue;
        }
        for (int i = 0; i < 768; ++i) ASSERT_EQ(indexed.colours[i], emu::dac_to_8bit(second[i])) << i;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 128; ++x)
                ASSERT_EQ(indexed.pixels[y * 128 + x], f.pixels[(2 * y + 1) * 128 + x]) << x << "," << y;
    }
}

TEST(HostPicture, ResizeNearestPicksSourcePixels) {
    emu::RgbImage image{2, 1, {10, 11, 12, 20, 21, 22}};
    emu::RgbImage big = host::resize_nearest(image, 4, 2);
    ASSERT_EQ(big.rgb.size(), 4u * 2 * 3);
    EXPECT_EQ(std::vector<uint8_t>(big.rgb.begin(), big.rgb.begin() + 12),
              (std::vector<uint8_t>{10, 11, 12, 10, 11, 12, 20, 21, 22, 20, 21, 22}));
    EXPECT_EQ(std::vector<uint8_t>(big.rgb.begin() + 12, big.rgb.end()),
              std::vector<uint8_t>(big.rgb.begin(), big.rgb.begin() + 12));
}

// --- PNG ------------------------------------------------------------------------

using HostPng = TempDir;

TEST_F(HostPng, RoundTripKeepsSizeAndDacColours) {
    // Entries with the six-bit values 0, 1, 32 and 63 in turn: 8-bit 0, 4, 130, 255.
    std::vector<uint8_t> dac(768, 0);
    const uint8_t six[] = {0, 1, 32, 63};
    const uint8_t eight[] = {0, 4, 130, 255};
    for (int i = 0; i < 4; ++i) dac[i * 3] = dac[i * 3 + 1] = dac[i * 3 + 2] = six[i];
    dac[5 * 3] = 63;      // entry 5: pure red
    dac[6 * 3 + 2] = 17;  // entry 6: blue 17 -> 69
    emu::Frame f = test_frame(0, 320, 200, dac, [](int x, int y) { return x < 4 ? x : (y == 199 ? 6 : 5); });

    std::string error;
    ASSERT_TRUE(host::write_png(path("shot.png"), host::frame_picture(f, false), error)) << error;
    DecodedPng png = read_png(path("shot.png"));
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(png.pixels[i * 3 + c], eight[i]) << "entry " << i;
    }
    const uint8_t* red = &png.pixels[(10 * 320 + 100) * 3];
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 0);
    const uint8_t* blue = &png.pixels[(199 * 320 + 319) * 3];
    EXPECT_EQ(blue[2], (17 << 2) | (17 >> 4));
    EXPECT_EQ(files(), std::vector<std::string>{"shot.png"});
}

TEST_F(HostPng, ScanlinesKeepEveryLine) {
    emu::Frame f = simple_frame(0, 1, 320, 200);
    std::string error;
    ASSERT_TRUE(host::write_png(path("all.png"), host::frame_picture(f, true), error)) << error;
    DecodedPng png = read_png(path("all.png"));
    EXPECT_EQ(png.width, 320);
    EXPECT_EQ(png.height, 400);
}

TEST_F(HostPng, FailedWriteLeavesNoFile) {
    // A folder that cannot exist: its parent is a regular file.
    std::ofstream(path("plain-file")) << "x";
    std::string error;
    EXPECT_FALSE(host::write_png(path("plain-file/shot.png"), host::frame_picture(simple_frame(0, 1), false), error));
    EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
    EXPECT_EQ(files(), std::vector<std::string>{"plain-file"});
}

// The disk fills up in the middle of a write (a file size limit stands in for
// it, and works for root too): neither the final name nor the temporary file
// is left.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    sighandler_t old_handler_;
};

TEST_F(HostPng, DiskFullLeavesNoFile) {
    // Noise does not compress: the file outgrows the limit.
    emu::Frame f = test_frame(0, 320, 200, test_dac(0), [](int x, int y) {
        uint32_t h = static_cast<uint32_t>(x * 320 + y) * 2654435761u;
        return (h >> 13) % 251;
    });
    std::string error;
    bool written;
    {
        FileSizeLimit limit(4096);
        written = host::write_png(path("full.png"), host::frame_picture(f, false), error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(files().empty()) << testing::PrintToString(files());
}

// --- GIF ------------------------------------------------------------------------

struct GifFrame {
    int left, top, width, height;
    std::vector<uint8_t> colours;  // the local colour map, 8-bit RGB
    std::vector<uint8_t> pixels;
    int delay;
};

std::vector<GifFrame> read_gif(const std::string& path, int& width, int& height) {
    std::vector<GifFrame> frames;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return frames;
    if (DGifSlurp(gif) == GIF_OK) {
        width = gif->SWidth;
        height = gif->SHeight;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& s = gif->SavedImages[i];
            GifFrame f{s.ImageDesc.Left, s.ImageDesc.Top, s.ImageDesc.Width, s.ImageDesc.Height, {}, {}, -1};
            if (s.ImageDesc.ColorMap) {
                for (int c = 0; c < s.ImageDesc.ColorMap->ColorCount; ++c) {
                    const GifColorType& rgb = s.ImageDesc.ColorMap->Colors[c];
                    f.colours.insert(f.colours.end(), {rgb.Red, rgb.Green, rgb.Blue});
                }
            }
            f.pixels.assign(s.RasterBits, s.RasterBits + f.width * f.height);
            GraphicsControlBlock control;
            if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) f.delay = control.DelayTime;
            frames.push_back(std::move(f));
        }
    }
    DGifCloseFile(gif, &error);
    return frames;
}

std::vector<uint8_t> colours_of(const std::vector<uint8_t>& dac) {
    std::vector<uint8_t> out;
    for (uint8_t v : dac) out.push_back(emu::dac_to_8bit(v));
    return out;
}

using HostGif = TempDir;

// The show's picture as a GIF holds it: every pixel on 2x2.
host::IndexedPicture doubled(const host::IndexedPicture& picture) {
    return host::resize_nearest(picture, 2 * picture.width, 2 * picture.height);
}

// Four different refreshes of one refresh period each: a picture lasting one
// refresh (1 or 2 hundredths) would play as a tenth of a second in browsers, so
// each short one gives way to the next. Every picture left carries the exact
// DAC of the refresh it shows.
TEST_F(HostGif, EveryPictureCarriesTheDacOfItsRefreshAndLastsTwoHundredthsOrMore) {
    auto recorder = host::make_gif_recorder(path("show.gif"), false);
    ASSERT_TRUE(recorder->start()) << recorder->error();
    std::vector<emu::Frame> frames;
    for (int n = 0; n < 4; ++n) frames.push_back(simple_frame(n, n * 11, 320, 200));
    for (auto& f : frames) ASSERT_TRUE(recorder->add(f)) << recorder->error();
    ASSERT_TRUE(recorder->finish()) << recorder->error();
    recorder.reset();
    EXPECT_EQ(files(), std::vector<std::string>{"show.gif"});
    EXPECT_NE(fs::status(path("show.gif")).permissions() & fs::perms::group_read, fs::perms::none);

    int width = 0, height = 0;
    std::vector<GifFrame> gif = read_gif(path("show.gif"), width, height);
    EXPECT_EQ(width, host::kGifWidth);
    EXPECT_EQ(height, host::kGifHeight);
    // Refreshes at 0, 1.43, 2.85 and 4.28 hundredths, the last ending at 5.71:
    // refresh 1 is shown from 0 to 3, refresh 3 from 3 to 6.
    const size_t shown[] = {1, 3};
    ASSERT_EQ(gif.size(), std::size(shown));
    for (size_t i = 0; i < gif.size(); ++i) {
        SCOPED_TRACE(i);
        const emu::Frame& refresh = frames[shown[i]];
        EXPECT_EQ(gif[i].colours, colours_of(refresh.palettes[0]));
        ASSERT_EQ(gif[i].width * gif[i].height, host::kGifWidth * host::kGifHeight);
        EXPECT_EQ(gif[i].pixels, doubled(host::frame_indexed_picture(refresh, false)).pixels);
        EXPECT_EQ(gif[i].delay, 3);
    }
}

// Identical refreshes lengthen one picture; pictures that share their colour
// map store only the rectangle that changed. Composed in order, the GIF shows
// each refresh's picture for as long as the refreshes lasted.
TEST_F(HostGif, ComposedPicturesAndDelaysMatchTheRefreshes) {
    const int kRefreshes = 40;
    std::vector<emu::Frame> frames;
    for (int n = 0; n < kRefreshes; ++n) {
        int step = n / 2;  // a new picture every second refresh, as the show makes them
        frames.push_back(test_frame(n, 320, 200, test_dac(3), [step](int x, int y) {
            return (x / 8 == step % 40 && y >= 20 && y < 32) ? 200 : (y >= 136 ? 100 + x % 64 : 0);
        }));
    }
    auto recorder = host::make_gif_recorder(path("show.gif"), false);
    ASSERT_TRUE(recorder->start()) << recorder->error();
    for (auto& f : frames) ASSERT_TRUE(recorder->add(f)) << recorder->error();
    ASSERT_TRUE(recorder->finish()) << recorder->error();

    int width = 0, height = 0;
    std::vector<GifFrame> gif = read_gif(path("show.gif"), width, height);
    ASSERT_EQ(gif.size(), static_cast<size_t>(kRefreshes / 2));
    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height, 0);
    int total_delay = 0;
    for (size_t i = 0; i < gif.size(); ++i) {
        SCOPED_TRACE(i);
        const GifFrame& g = gif[i];
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) canvas[(g.top + y) * width + g.left + x] = g.pixels[y * g.width + x];
        }
        EXPECT_EQ(canvas, doubled(host::frame_indexed_picture(frames[i * 2], false)).pixels);
        EXPECT_TRUE(g.delay == 2 || g.delay == 3) << g.delay;
        total_delay += g.delay;
        if (i > 0) {
            EXPECT_LT(g.width * g.height, width * height);  // only what changed
        }
    }
    // 40 refreshes at 70.086 Hz: 57.07 hundredths of a second.
    EXPECT_EQ(total_delay, 57);
}

// A fade: the same pixels under a DAC that changes every second refresh. Each
// DAC is a picture of its own, stored whole, since the pixels kept from the
// picture before would show under the new colour map.
TEST_F(HostGif, ADacChangeAloneIsAWholeNewPicture) {
    auto recorder = host::make_gif_recorder(path("fade.gif"), false);
    ASSERT_TRUE(recorder->start()) << recorder->error();
    std::vector<emu::Frame> frames;
    for (int n = 0; n < 6; ++n) {
        frames.push_back(test_frame(n, 320, 200, test_dac(n / 2), [](int x, int y) { return (x + y) % 7; }));
        ASSERT_TRUE(recorder->add(frames.back())) << recorder->error();
    }
    ASSERT_TRUE(recorder->finish()) << recorder->error();

    int width = 0, height = 0;
    std::vector<GifFrame> gif = read_gif(path("fade.gif"), width, height);
    ASSERT_EQ(gif.size(), 3u);
    for (size_t i = 0; i < gif.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gif[i].colours, colours_of(test_dac(static_cast<int>(i))));
        EXPECT_EQ(gif[i].left, 0);
        EXPECT_EQ(gif[i].top, 0);
        EXPECT_EQ(gif[i].width, host::kGifWidth);
        EXPECT_EQ(gif[i].height, host::kGifHeight);
        EXPECT_EQ(gif[i].pixels, doubled(host::frame_indexed_picture(frames[2 * i], false)).pixels);
    }
}

// The GIF is 640x400 from its first picture on, whatever the mode: the show's
// pixels doubled, and the text screen (720x400, rows of 16 scan lines) with
// the 9th dot of each character cell left out, every scan line kept, so that
// its text reads.
TEST_F(HostGif, EveryModeIsResampledTo640x400KeepingTheTextScreensCells) {
    // A text screen whose every 9th column, and nothing else, is colour 3.
    emu::Frame text = test_frame(0, 720, 200, test_dac(0), [](int, int) { return 0; });
    text.row_scan_lines = 16;
    for (int line = 0; line < 400; ++line) {
        for (int x = 0; x < 720; ++x) {
            text.pixels[static_cast<size_t>(line) * 720 + x] = x % 9 == 8 ? 3 : (x / 9 + line) % 2 + 1;
        }
    }
    auto recorder = host::make_gif_recorder(path("show.gif"), false);
    ASSERT_TRUE(recorder->start());
    ASSERT_TRUE(recorder->add(text));
    // Two refreshes later, so that the text picture lasts long enough to stay.
    const emu::Frame show = simple_frame(2, 4, 320, 200);
    ASSERT_TRUE(recorder->add(show));
    ASSERT_TRUE(recorder->finish()) << recorder->error();
    int width = 0, height = 0;
    std::vector<GifFrame> gif = read_gif(path("show.gif"), width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 400);
    ASSERT_EQ(gif.size(), 2u);
    ASSERT_EQ(gif[0].pixels.size(), 640u * 400);
    for (int y : {0, 1, 15, 16, 399}) {
        for (int x = 0; x < 640; ++x) {
            const int cell = x / 8;  // its dots 0-7 of 9
            ASSERT_EQ(gif[0].pixels[static_cast<size_t>(y) * 640 + x], (cell + y) % 2 + 1) << x << "," << y;
        }
    }
    // The show: each pixel on 2x2.
    const host::IndexedPicture expected = doubled(host::frame_indexed_picture(show, false));
    std::vector<uint8_t> canvas = gif[0].pixels;
    const GifFrame& g = gif[1];
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) canvas[(g.top + y) * 640 + g.left + x] = g.pixels[y * g.width + x];
    }
    EXPECT_EQ(canvas, expected.pixels);
}

TEST_F(HostGif, FailedWriteLeavesNoFile) {
    std::vector<emu::Frame> frames;
    for (int n = 0; n < 30; ++n) {
        frames.push_back(test_frame(n, 320, 200, test_dac(n), [n](int x, int y) { return (x * 31 + y * 17 + n) % 251; }));
    }
    bool ok = true;
    {
        FileSizeLimit limit(20000);
        auto recorder = host::make_gif_recorder(path("show.gif"), false);
        ok = recorder->start();
        for (auto& f : frames) ok = ok && recorder->add(f);
        ok = ok && recorder->finish();
        EXPECT_FALSE(recorder->error().empty());
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(files().empty()) << testing::PrintToString(files());
}

TEST_F(HostGif, UnwritableFolderFailsAtStart) {
    std::ofstream(path("plain-file")) << "x";
    auto recorder = host::make_gif_recorder(path("plain-file/show.gif"), false);
    EXPECT_FALSE(recorder->start());
    EXPECT_NE(recorder->error().find("show.gif"), std::string::npos) << recorder->error();
    EXPECT_EQ(files(), std::vector<std::string>{"plain-file"});
}

// --- PNG folder -----------------------------------------------------------------

using HostFolder = TempDir;

TEST_F(HostFolder, OnePngPerRefreshNumberedFromZero) {
    auto recorder = host::make_folder_recorder(dir_.string(), true);
    ASSERT_TRUE(recorder->start()) << recorder->error();
    // The numbering counts recorded refreshes, whatever the machine's count.
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(recorder->add(simple_frame(100 + n, n))) << recorder->error();
    ASSERT_TRUE(recorder->finish()) << recorder->error();
    EXPECT_EQ(files(), (std::vector<std::string>{"frame-000000.png", "frame-000001.png", "frame-000002.png"}));
    DecodedPng last = read_png(path("frame-000002.png"));
    EXPECT_EQ(last.width, 8);
    EXPECT_EQ(last.height, 12);  // --scanlines
    emu::RgbImage expected = host::frame_picture(simple_frame(102, 2), true);
    EXPECT_EQ(last.pixels, expected.rgb);
}

TEST_F(HostFolder, EachPictureKeepsItsOwnSize) {
    auto recorder = host::make_folder_recorder(dir_.string(), false);
    ASSERT_TRUE(recorder->start());
    ASSERT_TRUE(recorder->add(simple_frame(0, 0, 8, 6)));
    ASSERT_TRUE(recorder->add(simple_frame(1, 0, 16, 12)));
    ASSERT_TRUE(recorder->finish());
    DecodedPng second = read_png(path("frame-000001.png"));
    EXPECT_EQ(second.width, 16);
    EXPECT_EQ(second.height, 12);
}

// Indexed PNGs with the DAC of their refresh as colour map; a refresh identical
// to the one before is the same file again, one that differs only in its DAC
// or only in its pixels is a picture of its own.
TEST_F(HostFolder, IndexedPicturesWithTheDacOfTheirRefresh) {
    auto recorder = host::make_folder_recorder(dir_.string(), false);
    ASSERT_TRUE(recorder->start()) << recorder->error();
    auto pixels_of = [](int seed) { return [seed](int x, int y) { return (x + 3 * y + seed) % 250; }; };
    const emu::Frame frames[] = {simple_frame(0, 3, 320, 200), simple_frame(1, 3, 320, 200),
                                 simple_frame(2, 30, 320, 200),
                                 test_frame(3, 320, 200, test_dac(31), pixels_of(30)),   // only the DAC
                                 test_frame(4, 320, 200, test_dac(31), pixels_of(32))};  // only the pixels
    for (const emu::Frame& f : frames) ASSERT_TRUE(recorder->add(f)) << recorder->error();
    ASSERT_TRUE(recorder->finish()) << recorder->error();

    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        std::string file = path(host::folder_frame_name(n));
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str()));
        EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP) << "not an indexed PNG";
        EXPECT_EQ(image.colormap_entries, 256u);
        png_image_free(&image);
        EXPECT_EQ(read_png(file).pixels, host::frame_picture(frames[n], false).rgb);
    }
    auto bytes = [&](int n) {
        std::ifstream in(path(host::folder_frame_name(n)), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(bytes(1), bytes(0));
    EXPECT_NE(bytes(2), bytes(1));
    EXPECT_NE(bytes(3), bytes(2));
    EXPECT_NE(bytes(4), bytes(3));
}

// A write fails part-way (a picture outgrows a file size limit): the
// recording stops, the pictures written before stay, and the message says so.
TEST_F(HostFolder, FailedWriteKeepsThePicturesBeforeAndSaysSo) {
    auto flat = [](uint64_t n) { return test_frame(n, 320, 200, test_dac(0), [](int, int y) { return y / 50; }); };
    emu::Frame noise = test_frame(3, 320, 200, test_dac(0), [](int x, int y) {
        uint32_t h = static_cast<uint32_t>(x * 320 + y) * 2654435761u;
        return (h >> 13) % 251;
    });
    std::string error;
    {
        FileSizeLimit limit(8192);
        auto recorder = host::make_folder_recorder(dir_.string(), false);
        ASSERT_TRUE(recorder->start()) << recorder->error();
        for (uint64_t n = 0; n < 3; ++n) ASSERT_TRUE(recorder->add(flat(n))) << recorder->error();
        EXPECT_FALSE(recorder->add(noise));
        EXPECT_FALSE(recorder->add(flat(4))) << "the recording goes on after a failure";
        EXPECT_FALSE(recorder->finish());
        error = recorder->error();
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"frame-000000.png", "frame-000001.png", "frame-000002.png"}));
    EXPECT_EQ(error, path("frame-000003.png") + ": File too large (" + dir_.string() +
                         " keeps the 3 pictures written before, frame-000000.png to frame-000002.png)");
}

TEST_F(HostFolder, MissingFolderFailsAtStart) {
    auto recorder = host::make_folder_recorder(path("gone"), false);
    EXPECT_FALSE(recorder->start());
    EXPECT_FALSE(recorder->error().empty());
}

// --- Pictures for the video encoder (I420) ---------------------------------------

emu::RgbImage rgb_image(int width, int height, std::vector<std::array<uint8_t, 3>> pixels) {
    emu::RgbImage image{width, height, {}};
    for (auto& p : pixels) image.rgb.insert(image.rgb.end(), p.begin(), p.end());
    return image;
}

// The studio-range values every decoder expects of these colours.
TEST(HostYuv, Bt601StudioRangeColours) {
    struct Case {
        std::array<uint8_t, 3> rgb;
        host::YCbCr expected;
    };
    for (const Case& c : std::vector<Case>{{{0, 0, 0}, {16, 128, 128}},
                                           {{255, 255, 255}, {235, 128, 128}},
                                           {{255, 0, 0}, {81, 90, 240}},
                                           {{0, 255, 0}, {145, 54, 34}},
                                           {{0, 0, 255}, {41, 240, 110}},
                                           {{200, 100, 50}, {123, 91, 175}}}) {
        host::YCbCr got = host::to_ycbcr(c.rgb[0], c.rgb[1], c.rgb[2]);
        EXPECT_EQ((std::array<int, 3>{got.y, got.cb, got.cr}),
                  (std::array<int, 3>{c.expected.y, c.expected.cb, c.expected.cr}))
            << int(c.rgb[0]) << "," << int(c.rgb[1]) << "," << int(c.rgb[2]);
    }
}

// Each of the show's pixels becomes a 2x2 block of one luma with its own
// colour sample: a red pixel next to a black one keeps its colour.
TEST(HostYuv, DoubledPixelsKeepTheirOwnColourSample) {
    const std::array<uint8_t, 3> red{255, 0, 0}, black{0, 0, 0}, white{255, 255, 255};
    emu::RgbImage image = rgb_image(2, 2, {red, black, black, white});
    std::vector<uint8_t> out;
    host::to_i420(image, 4, 4, out);
    const std::vector<uint8_t> expected = {
        81, 81, 16, 16,  81, 81, 16, 16,  16, 16, 235, 235,  16, 16, 235, 235,  // Y'
        90, 128, 128, 128,                                                     // Cb
        240, 128, 128, 128};                                                   // Cr
    EXPECT_EQ(out, expected);
}

// Runs of one colour reuse the last conversion: a pixel that differs from the
// one before in one component only gets its own, and so does a black first
// pixel (nothing converted before it).
TEST(HostYuv, DoubledPixelsDifferingInOneComponentKeepTheirOwnColour) {
    const std::vector<std::array<uint8_t, 3>> pixels = {
        {0, 0, 0}, {0, 0, 200}, {0, 200, 200}, {200, 200, 200}, {200, 200, 200}, {200, 200, 199}};
    const int width = static_cast<int>(pixels.size());
    std::vector<uint8_t> out;
    host::to_i420(rgb_image(width, 1, pixels), 2 * width, 2, out);
    ASSERT_EQ(out.size(), 6u * width);  // Y' 2w x 2, Cb and Cr w x 1
    const uint8_t* cb = out.data() + 4 * width;
    const uint8_t* cr = cb + width;
    for (int x = 0; x < width; ++x) {
        SCOPED_TRACE(x);
        const host::YCbCr expected = host::to_ycbcr(pixels[x][0], pixels[x][1], pixels[x][2]);
        for (int at : {2 * x, 2 * x + 1, 2 * width + 2 * x, 2 * width + 2 * x + 1}) EXPECT_EQ(out[at], expected.y);
        EXPECT_EQ(cb[x], expected.cb);
        EXPECT_EQ(cr[x], expected.cr);
    }
}

// A picture at the video's own size (the text screen, resampled): each
// block's colour sample is the average of its four pixels.
TEST(HostYuv, FullSizePicturesAverageEachBlocksColour) {
    const std::array<uint8_t, 3> grey{128, 128, 128}, blue{0, 0, 255}, black{0, 0, 0};
    emu::RgbImage image = rgb_image(4, 2, {blue, blue, grey, grey, black, blue, grey, grey});
    std::vector<uint8_t> out;
    host::to_i420(image, 4, 2, out);
    host::YCbCr mixed = host::to_ycbcr(0, 0, 191);  // three blue, one black: (255 * 3 + 2) / 4
    host::YCbCr plain = host::to_ycbcr(128, 128, 128);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out[4 * 2 + 0], mixed.cb);
    EXPECT_EQ(out[4 * 2 + 1], plain.cb);
    EXPECT_EQ(out[4 * 2 + 2], mixed.cr);
    EXPECT_EQ(out[4 * 2 + 3], plain.cr);
    EXPECT_EQ(out[4], 16);  // the black pixel's own luma
}

// Converting only the rows that changed gives exactly what converting the
// whole picture gives, whichever rows change; a change of size converts all.
TEST(HostYuv, UpdatingChangedRowsEqualsConvertingAnew) {
    auto picture = [](int width, int height, int seed, std::vector<int> changed_rows) {
        emu::RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
        for (size_t i = 0; i < image.rgb.size(); ++i) image.rgb[i] = static_cast<uint8_t>(i * 7 % 251);
        for (int row : changed_rows) {
            for (int i = 0; i < width * 3; ++i) image.rgb[static_cast<size_t>(row) * width * 3 + i] ^= static_cast<uint8_t>(seed + i);
        }
        return image;
    };
    auto with_byte = [](emu::RgbImage image, int row, int x, int component) {
        image.rgb[(static_cast<size_t>(row) * image.width + x) * 3 + component] ^= 1;
        return image;
    };
    struct Case {
        const char* name;
        emu::RgbImage before, after;
    };
    const std::vector<Case> cases = {
        {"one row in the middle", picture(8, 6, 1, {}), picture(8, 6, 1, {3})},
        {"first and last rows", picture(8, 6, 1, {}), picture(8, 6, 5, {0, 5})},
        {"every row", picture(8, 6, 1, {}), picture(8, 6, 9, {0, 1, 2, 3, 4, 5})},
        {"nothing", picture(8, 6, 1, {2}), picture(8, 6, 1, {2})},
        // One component of one pixel: the comparison covers every byte of a row.
        {"the blue of the last pixel of the last row", picture(8, 6, 1, {}), with_byte(picture(8, 6, 1, {}), 5, 7, 2)},
        {"the red of the first pixel of the first row", picture(8, 6, 1, {}), with_byte(picture(8, 6, 1, {}), 0, 0, 0)},
        {"from another size", picture(16, 12, 1, {}), picture(8, 6, 3, {1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> updated, fresh;
        host::to_i420(c.before, 2 * c.before.width, 2 * c.before.height, updated);
        host::update_i420(c.after, c.before, 16, 12, updated);
        host::to_i420(c.after, 16, 12, fresh);
        EXPECT_EQ(updated, fresh);
    }
}

// --- MP4 through ffmpeg ---------------------------------------------------------

bool have_ffmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

using HostMp4 = TempDir;

// Runs a command and returns what it printed.
std::string command_output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The times (in seconds) at which a video's pictures appear, as ffprobe reads them.
std::vector<double> picture_times(const std::string& video) {
    std::string text = command_output("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time "
                                      "-of default=noprint_wrappers=1:nokey=1 '" + video + "'");
    std::vector<double> times;
    std::istringstream in(text);
    for (double t; in >> t;) times.push_back(t);
    return times;
}

// Each distinct picture goes to the video once, at the time its refresh
// began; identical refreshes add nothing, and the last picture lasts as long
// as its refresh.
TEST_F(HostMp4, EachDistinctPictureOnceAtItsOwnTime) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not on PATH";
    // Refreshes 0-9 change the picture every second refresh; 10-19 show the
    // same one (the show waiting); 20-23 fade it, one DAC step a refresh.
    std::vector<emu::Frame> frames;
    for (int n = 0; n < 24; ++n) {
        int step = n < 10 ? n / 2 : 5;
        int dac = n < 20 ? 0 : n - 19;
        frames.push_back(test_frame(n, 320, 200, test_dac(dac), [step](int x, int y) { return (x / 16 + y / 20 + step) % 7; }));
    }
    auto recorder = host::make_mp4_recorder(path("show.mp4"), false);
    ASSERT_TRUE(recorder->start()) << recorder->error();
    for (auto& f : frames) ASSERT_TRUE(recorder->add(f)) << recorder->error();
    ASSERT_TRUE(recorder->finish()) << recorder->error();

    std::vector<double> expected;
    for (int n : {0, 2, 4, 6, 8, 10, 20, 21, 22, 23, 24}) expected.push_back(n * (kRefresh / 1e12));
    std::vector<double> times = picture_times(path("show.mp4"));
    ASSERT_EQ(times.size(), expected.size()) << testing::PrintToString(times);
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 0.0002) << i;
}

// Thin red lines and single pixels on black, the hardest case for a video's
// halved colour resolution, come back from the video close to what they were.
TEST_F(HostMp4, ThinColouredLettersStaySharp) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not on PATH";
    std::vector<uint8_t> dac(768, 0);
    dac[1 * 3] = 63;                          // 1: red
    dac[2 * 3 + 1] = dac[2 * 3 + 2] = 40;     // 2: teal
    dac[3 * 3] = dac[3 * 3 + 1] = dac[3 * 3 + 2] = 63;  // 3: white
    auto letters = [](int x, int y) {
        if (y >= 40 && y < 160 && x % 7 == 0) return 1;   // one-pixel columns
        if (y % 9 == 0 && x % 5 == 2) return 2;           // single dots
        if (y >= 170 && (x + y) % 4 == 0) return 3;       // a fine diagonal pattern
        return 0;
    };
    auto recorder = host::make_mp4_recorder(path("show.mp4"), false);
    ASSERT_TRUE(recorder->start()) << recorder->error();
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(recorder->add(test_frame(n, 320, 200, dac, letters))) << recorder->error();
    ASSERT_TRUE(recorder->finish()) << recorder->error();

    // The first picture, decoded at the video's size: each of the show's
    // pixels is a block of the same size in it, the video's to choose.
    std::string rgb = command_output("ffmpeg -v error -i '" + path("show.mp4") +
                                     "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(rgb.size() % (320u * 200 * 3), 0u);
    const int scale = static_cast<int>(std::lround(std::sqrt(rgb.size() / (320.0 * 200 * 3))));
    emu::RgbImage expected = host::frame_picture(test_frame(0, 320, 200, dac, letters), false);
    double squares = 0;
    for (int y = 0; y < 200 * scale; ++y) {
        for (int x = 0; x < 320 * scale; ++x) {
            for (int c = 0; c < 3; ++c) {
                int got = static_cast<uint8_t>(rgb[(static_cast<size_t>(y) * 320 * scale + x) * 3 + c]);
                int d = got - expected.rgb[((y / scale) * 320 + x / scale) * 3 + c];
                squares += d * d;
            }
        }
    }
    // Peak signal to noise: about 31 dB as recorded; 20 dB when the colour
    // of each 2x2 block of the show's pixels is averaged.
    double psnr = 10 * std::log10(255.0 * 255.0 * static_cast<double>(rgb.size()) / squares);
    EXPECT_GE(psnr, 28.0);
}

// A file size limit (or a full disk) while ffmpeg writes: one message naming
// the user's file and the cause, nothing from ffmpeg on the terminal, no file.
TEST_F(HostMp4, FailedWriteSaysWhyInOneLine) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not on PATH";
    std::string error;
    testing::internal::CaptureStderr();
    {
        FileSizeLimit limit(20000);
        auto recorder = host::make_mp4_recorder(path("show.mp4"), false);
        bool ok = recorder->start();
        for (int n = 0; n < 30 && ok; ++n) {
            ok = recorder->add(test_frame(n, 320, 200, test_dac(n), [n](int x, int y) {
                uint32_t h = static_cast<uint32_t>(x * 320 + y + n * 7919) * 2654435761u;
                return (h >> 13) % 251;
            }));
        }
        ok = ok && recorder->finish();
        EXPECT_FALSE(ok);
        error = recorder->error();
    }
    std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, path("show.mp4") + ": File too large");
    EXPECT_EQ(terminal, "");
    EXPECT_TRUE(files().empty()) << testing::PrintToString(files());
}

// What ffmpeg says when it fails, turned into one line that names the user's
// file: the C library's words for a failed write, else its last line.
TEST(HostEncoder, FailureReasonNamesTheUsersFileAndTheCause) {
    const std::string temp = "/rec/.show.mp4.part42";
    const std::string shown = "/rec/show.mp4";
    struct Case {
        int wait_status;
        std::string messages;
        std::string reason;
    };
    const Case cases[] = {
        {1 << 8, "[mp4 @ 0x1] Error writing trailer of " + temp + ": No space left on device\n",
         shown + ": No space left on device"},
        {1 << 8, "av_interleaved_write_frame(): File too large\nError writing trailer: File too large\n",
         shown + ": File too large"},
        {SIGXFSZ, "", shown + ": File too large"},
        {1 << 8, "[libx264 @ 0x2] something odd\nCould not open " + temp + "\n",
         shown + ": ffmpeg failed (exit status 1): Could not open " + shown},
        {SIGKILL, "", shown + ": ffmpeg failed (killed by Killed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.messages);
        EXPECT_EQ(host::EncoderProcess::failure_reason(c.wait_status, c.messages, temp, shown), c.reason);
    }
}

TEST_F(HostMp4, EncodesAFewRefreshesWithFfmpeg) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not on PATH";
    auto recorder = host::make_mp4_recorder(path("show.mp4"), false);
    ASSERT_TRUE(recorder->start()) << recorder->error();
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(recorder->add(simple_frame(n, n * 7, 320, 200))) << recorder->error();
    ASSERT_TRUE(recorder->finish()) << recorder->error();
    EXPECT_EQ(files(), std::vector<std::string>{"show.mp4"});
    EXPECT_GT(fs::file_size(path("show.mp4")), 0u);
}

}  // namespace
