// --trace: every write with the beam's place and the register it reached.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "emu/machine.h"
#include "host/trace_writer.h"
#include "support/read_file.h"
#include "support/temp_folder.h"
#include "support/text_mode_beam.h"

namespace {

using namespace text_mode_beam;

// Picoseconds to microseconds with six decimals, the form of the trace's time column:
// 1'234'567'890 ps gives 1234 and remainder 567890, so "1234.567890"; meant for non-negative
// times.
std::string time_us(emu::Picoseconds t) {
    char text[40];
    std::snprintf(text, sizeof text, "%" PRId64 ".%06" PRId64, t / 1'000'000, t % 1'000'000);
    return text;
}

// Splits on '\n'; a final newline adds no empty element, so the file's rows compare one for one
// with the expected rows.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// How a scripted write reaches the machine: an 8-bit or 16-bit port write, one video memory byte,
// or a 16-bit fill.
enum class Kind { kOut8, kOut16, kVram8, kFill };

// One write and the beam place where it must take effect, with the expected end of its CSV row
// after the time and place columns.
struct Write {
    int frame, line, dot;
    Kind kind;
    uint16_t where;  // port or offset
    uint16_t value;  // value, or words filled
    const char* rest;  // the row after the beam's place
};

// The writes must be in time order, since the machine only advances; the assertion in the loop
// stops at the first entry that lies in the past.
TEST(HostTrace, RowsOfKnownWritesAtKnownPlaces) {
    const Write writes[] = {
        {0, 0, 30, Kind::kOut8, 0x3D4, 0x0C, "0x3D4,0x0C,\"CRTC index -> 0Ch start address high\",\"\",,,"},
        // The last displayed dot, then the first of the horizontal blanking.
        {0, 0, 719, Kind::kOut8, 0x3D5, 0x12, "0x3D5,0x12,\"CRTC 0Ch start address high\",\"\",,,"},
        {0, 1, 720, Kind::kOut16, 0x3D4, 0x4109,
         "0x3D4,0x4109,\"CRTC 09h maximum scan line\",\"maximum scan line 1, vertical blank start bit 9 0, "
         "line compare bit 9 1, double scan 0\",,,"},
        // The last dot of the last displayed line, the first line after it.
        {0, 399, 600, Kind::kOut8, 0x3C4, 0x02, "0x3C4,0x02,\"SEQ index -> 02h map mask\",\"\",,,"},
        // The text mode writes planes 0 and 1 (map mask 3).
        {0, 399, 899, Kind::kVram8, 0x0000, 0x41, ",,\"video memory\",\"\",0x0000,1,0x3"},
        {0, 400, 30, Kind::kOut8, 0x3C5, 0x05, "0x3C5,0x05,\"SEQ 02h map mask\",\"map mask 0101b\",,,"},
        {0, 412, 10, Kind::kVram8, 0x0010, 0x55, ",,\"video memory\",\"\",0x0010,1,0x5"},
        {0, 420, 0, Kind::kOut8, 0x3C0, 0x33, "0x3C0,0x33,\"AC index -> 13h horizontal pel panning\",\"\",,,"},
        {0, 421, 0, Kind::kOut8, 0x3C0, 0x04, "0x3C0,0x04,\"AC 13h horizontal pel panning\",\"pel panning 4\",,,"},
        {0, 448, 700, Kind::kOut8, 0x3C8, 0x2A, "0x3C8,0x2A,\"DAC write index\",\"\",,,"},
        // The frame's last dot, the next frame's first.
        {0, 448, 899, Kind::kVram8, 0x0020, 0x41, ",,\"video memory\",\"\",0x0020,1,0x5"},
        {1, 0, 0, Kind::kVram8, 0x0021, 0x41, ",,\"video memory\",\"\",0x0021,1,0x5"},
        {1, 0, 100, Kind::kOut8, 0x3C9, 0x3F, "0x3C9,0x3F,\"DAC 2Ah red\",\"\",,,"},
        {1, 0, 200, Kind::kOut8, 0x3C9, 0x20, "0x3C9,0x20,\"DAC 2Ah green\",\"\",,,"},
        {1, 0, 300, Kind::kOut8, 0x3C9, 0x10, "0x3C9,0x10,\"DAC 2Ah blue\",\"\",,,"},
        {1, 0, 400, Kind::kOut8, 0x3C9, 0x01, "0x3C9,0x01,\"DAC 2Bh red\",\"\",,,"},
        {1, 1, 0, Kind::kOut8, 0x3DB, 0x01, "0x3DB,0x01,\"port 3DBh\",\"\",,,"},
        {1, 2, 0, Kind::kFill, 0x8000, 0x100, ",,\"video memory\",\"\",0x8000,512,0x5"},
        {2, 5, 5, Kind::kOut8, 0x3D4, 0x0D, "0x3D4,0x0D,\"CRTC index -> 0Dh start address low\",\"\",,,"},
    };
    host_test::TempFolder folder;
    const std::string path = folder.file("trace.csv");
    // The expected file is the header and then one row per write, in order.
    std::vector<std::string> expected = {host::kTraceHeader};
    {
        emu::Machine machine;
        host::TraceWriter trace(machine, path);
        ASSERT_TRUE(trace.start()) << trace.error();
        for (const Write& w : writes) {
            const emu::Picoseconds at = time_at(w.frame, w.line, w.dot);
            // A port write takes effect when its bus cycle ends.
            const emu::Picoseconds cost = w.kind == Kind::kOut8 || w.kind == Kind::kOut16 ? emu::kOutDelay : 0;
            ASSERT_GE(at - cost, machine.now()) << w.rest;
            machine.advance(at - cost - machine.now());
            switch (w.kind) {
                case Kind::kOut8: machine.out8(w.where, static_cast<uint8_t>(w.value)); break;
                case Kind::kOut16: machine.out16(w.where, w.value); break;
                case Kind::kVram8: machine.vram_write8(w.where, static_cast<uint8_t>(w.value)); break;
                // A fill of 0x100 words shows in its row as 512, so the count column is in bytes;
                // its mask 0x5 is the map mask 0101b written earlier in the list.
                case Kind::kFill: machine.vram_fill16(w.where, 0, w.value); break;
            }
            // The row starts with the write's time and the frame, line and dot that produced it,
            // so time and place must agree.
            expected.push_back(time_us(at) + "," + std::to_string(w.frame) + "," + std::to_string(w.line) + "," +
                               std::to_string(w.dot) + "," + w.rest);
        }
        // Until finish() the trace is kept elsewhere, so a reader never sees a partial file.
        EXPECT_FALSE(std::filesystem::exists(path)) << "the file appears only once complete";
        ASSERT_TRUE(trace.finish()) << trace.error();
    }
    EXPECT_EQ(lines_of(host_test::read_file(path)), expected);
    // Only the finished file remains: nothing temporary is left in the folder.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"trace.csv"});
}

// The fields of a row (no quoted field holds a comma before the line's).
std::vector<std::string> columns(const std::string& row) {
    // Splits at every comma; the fields up to the register name (index 6) come before any quoted
    // comma, which is all the test reads.
    std::vector<std::string> out;
    std::istringstream in(row);
    for (std::string column; std::getline(in, column, ',');) out.push_back(column);
    return out;
}

// The show writes its palette (fades, the colour cycles) only in the
// vertical blanking: in its mode the lines from 400 on. The program itself,
// headless, writes the file.
TEST(HostTrace, ShowWritesItsPaletteInTheVerticalBlanking) {
    host_test::TempFolder folder;
    const std::string path = folder.file("show.csv");
    const std::string command = std::string(SCROLLER_BINARY) + " --headless --length 3 --trace " + path +
                                " >/dev/null 2>" + folder.file("err.txt");
    // The program must exit with status 0; otherwise its stderr is shown.
    ASSERT_EQ(std::system(command.c_str()), 0) << host_test::read_file(folder.file("err.txt"));
    const std::vector<std::string> rows = lines_of(host_test::read_file(path));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], host::kTraceHeader);
    size_t palette_writes = 0, start_writes = 0;
    for (const std::string& row : rows) {
        const std::vector<std::string> c = columns(row);
        ASSERT_GE(c.size(), 7u) << row;
        // 0x3C9 is the port of the rows named "DAC ... red/green/blue"; each such write must fall
        // on a line from 400 to 448, the frame's last line in the first test.
        if (c[4] == "0x3C9") {
            ++palette_writes;
            const int line = std::atoi(c[2].c_str());
            EXPECT_TRUE(line >= 400 && line < 449) << row;
        }
        if (c[6].find("start address") != std::string::npos) ++start_writes;
    }
    // Minimum counts keep the checks in the loop from passing on a trace with almost no palette or
    // start address writes.
    EXPECT_GT(palette_writes, 1000u);
    EXPECT_GT(start_writes, 20u);
    // On success the program names the file it wrote on stderr.
    EXPECT_NE(host_test::read_file(folder.file("err.txt")).find("traced " + path), std::string::npos);
}

// The "missing" subfolder does not exist, so start() fails and its error names the path.
TEST(HostTrace, UnwritableFileIsRefusedAtStart) {
    host_test::TempFolder folder;
    emu::Machine machine;
    host::TraceWriter trace(machine, folder.file("missing/trace.csv"));
    EXPECT_FALSE(trace.start());
    EXPECT_NE(trace.error().find("missing/trace.csv"), std::string::npos) << trace.error();
}

}  // namespace
