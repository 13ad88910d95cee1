/*
 * Streams a CSV row for each port and video-memory write into a temporary file, which gets its
 * final name only if every write succeeded. start opens the file and registers the writer as the
 * machine's trace sink, so it must come before any rows; finish unregisters it, flushes, then
 * commits or discards the file. The first write error is kept and stops the machine. start_trace
 * and finish_trace report both outcomes through say.
 */
#include "host/trace_writer.h"

#include <cerrno>
#include <cinttypes>

#include "emu/register_names.h"
#include "host/program_info.h"

namespace host {
namespace {

// Rows are gathered in a buffer this large before they are written.
constexpr size_t kBufferBytes = 1 << 20;
// Times are picoseconds; the first column shows microseconds with six decimals, so 1,500,000 ps
// prints as 1.500000.
constexpr emu::Picoseconds kPicosecondsPerMicrosecond = 1'000'000;

std::string hex(unsigned value, int digits) {
    char text[16];
    // Upper-case hex padded to `digits`: hex(0x3, 2) gives "0x03".
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// A text column: quoted, since the decoded fields hold commas.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

TraceWriter::TraceWriter(emu::Machine& machine, const std::string& path) : machine_(machine), file_(path) {}

TraceWriter::~TraceWriter() {
    machine_.remove_trace_sink(this);
    if (out_) std::fclose(out_);
}

bool TraceWriter::start() {
    AtomicFile::remove_abandoned(file_.final_path());
    out_ = std::fopen(file_.temp_path().c_str(), "wb");
    if (!out_) {
        error_ = file_error(file_.final_path(), errno);
        return false;
    }
    std::setvbuf(out_, nullptr, _IOFBF, kBufferBytes);
    put(std::string(kTraceHeader) + "\n");
    machine_.add_trace_sink(this);
    // A failed header write shows up here: start returns false, and the destructor removes the
    // sink it registered.
    return error_.empty();
}

bool TraceWriter::finish() {
    machine_.remove_trace_sink(this);
    if (!out_) return false;
    // Cleared so that a failure that leaves errno unset is reported as EIO by fail, not as a stale
    // error.
    errno = 0;
    if (std::fflush(out_) != 0 || std::ferror(out_)) fail(errno);
    if (std::fclose(out_) != 0) fail(errno);
    out_ = nullptr;
    // An error from any earlier row, not only from the final flush, discards the temporary file.
    if (!error_.empty()) {
        file_.discard();
        return false;
    }
    if (!file_.commit()) {
        error_ = file_.error();
        return false;
    }
    return true;
}

void TraceWriter::fail(int error_number) {
    if (!error_.empty()) return;
    error_ = file_error(file_.final_path(), error_number != 0 ? error_number : EIO);
    // As a failed recording does: the run ends at once.
    machine_.request_stop();
}

void TraceWriter::put(const std::string& text) {
    // Once a write has failed, rows are dropped, so there is a single message rather than one per
    // row.
    if (!out_ || !error_.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) fail(errno);
}

void TraceWriter::put_place(emu::Picoseconds time) {
    const emu::BeamPlace place = machine_.beam_place(time);
    char text[96];
    // A write at 2,000,000,123 ps begins "2000.000123," followed by the beam's frame, line and
    // dot.
    std::snprintf(text, sizeof text, "%" PRId64 ".%06" PRId64 ",%" PRIu64 ",%d,%d,",
                  time / kPicosecondsPerMicrosecond, time % kPicosecondsPerMicrosecond, place.frame, place.line,
                  place.dot);
    row_ = text;
}

void TraceWriter::on_port_write(const emu::PortWrite& write) {
    // A word written to an index port selects the register with its low byte
    // and writes it with its high byte: the row names the register reached.
    const emu::WriteReached w = emu::write_reached(write.port, write.value, write.bits, machine_.port_selection());
    put_place(write.time);
    row_ += hex(write.port, 3) + "," + hex(write.value, write.bits == 16 ? 4 : 2) + ",";
    row_ += quoted(emu::describe_write(write.port, w.reached)) + ",";
    // A write that only selects a register has no fields to decode; the three trailing commas
    // leave offset, bytes and map_mask empty.
    row_ += quoted(w.reached.selects ? "" : emu::register_fields(w.reached.unit, w.reached.index, w.data)) + ",,,\n";
    put(row_);
}

void TraceWriter::on_vram_write(const emu::VramWrite& write) {
    put_place(write.time);
    row_ += ",,\"video memory\",\"\"," + hex(write.offset, 4) + "," + std::to_string(write.bytes) + "," +
            hex(write.map_mask, 1) + "\n";
    put(row_);
}

std::unique_ptr<TraceWriter> start_trace(const std::string& path, emu::Machine& machine, bool& failed) {
    failed = false;
    if (path.empty()) return nullptr;
    auto trace = std::make_unique<TraceWriter>(machine, path);
    if (!trace->start()) {
        say("%s", trace->error().c_str());
        failed = true;
        return nullptr;
    }
    return trace;
}

int finish_trace(TraceWriter* trace, int status) {
    if (!trace) return status;
    if (!trace->finish()) {
        say("%s", trace->error().c_str());
        // A trace failure turns a zero status into 1 but keeps the program's own non-zero status.
        return status == 0 ? 1 : status;
    }
    say("traced %s", trace->path().c_str());
    return status;
}

}  // namespace host
