// --trace FILE.csv: every port write and every video-memory block the program
// writes, one row each, with the beam's place when it happened and the
// register the write reached by name. Rows go to the file as the writes are
// made (a whole show makes millions), under a temporary name until the run
// ends: the file is complete or absent.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "emu/machine.h"
#include "host/atomic_file.h"

namespace host {

// The first line of the file.
inline constexpr const char* kTraceHeader = "time_us,frame,line,dot,port,value,register,fields,offset,bytes,map_mask";

class TraceWriter : public emu::TraceSink {
public:
    // Writes the trace of `machine`, once started, to `path`.
    TraceWriter(emu::Machine& machine, const std::string& path);
    ~TraceWriter() override;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates the temporary file, writes the header and starts receiving the
    // machine's writes; false (and error()) when it cannot.
    bool start();
    // Stops receiving, writes out what is left and gives the file its name;
    // false (and error()) when a write failed at any time.
    bool finish();
    const std::string& error() const { return error_; }
    const std::string& path() const { return file_.final_path(); }

    void on_port_write(const emu::PortWrite& write) override;
    void on_vram_write(const emu::VramWrite& write) override;

private:
    // Where, when: the first four columns.
    void put_place(emu::Picoseconds time);
    void put(const std::string& text);
    void fail(int error_number);

    emu::Machine& machine_;
    AtomicFile file_;
    std::FILE* out_ = nullptr;
    std::string row_;
    std::string error_;
};

// The trace --trace asks for on `machine`, started: null when `path` is
// empty; `failed` (and a message said) when it cannot start.
std::unique_ptr<TraceWriter> start_trace(const std::string& path, emu::Machine& machine, bool& failed);
// Finishes it (if any) and says what became of it: the run's status, or 1
// when the trace could not be written.
int finish_trace(TraceWriter* trace, int status);

}  // namespace host
