// The DOS C run time as the program sees it, on the host: one exit handler,
// far memory kept until the run time goes, standard output and error, the
// millisecond pause in virtual time, and abort.
#include "platform/emu/runtime.h"

#include "platform/emu/instructions.h"

#include <unistd.h>

#include <cstdlib>

emu::Machine* pc_machine = nullptr;
EmuRuntime* pc_runtime = nullptr;

namespace {
// pc_abort unwinds to run_program with this; nothing else catches it.
struct ProgramAborted {
    uint8_t status;
};
constexpr emu::Picoseconds kPicosecondsPerMs = 1'000'000'000;
}  // namespace

struct EmuRuntime::Impl {
    struct Stream {
        std::FILE* file;
        std::string captured;
        std::string pending;  // fully buffered output not yet written
    };
    void (*exit_handler)() = nullptr;
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    int allocations = 0;
    int fail_from = -1;
    bool capture = false;
    Stream out{stdout, {}, {}};
    Stream err{stderr, {}, {}};

    void write(Stream& s, const char* text, uint16_t length) {
        to_console(text, length);
        if (capture) {
            s.captured.append(text, length);
            return;
        }
        if (isatty(fileno(s.file))) {
            // A console shows each byte as it is written.
            std::fwrite(text, 1, length, s.file);
            std::fflush(s.file);
        } else {
            s.pending.append(text, length);
        }
    }
    // Standard output and error are the DOS console: the screen shows them too,
    // each line feed preceded by a carriage return as a DOS C run time's text
    // mode writes it. The host's streams get the bytes unchanged.
    static void to_console(const char* text, uint16_t length) {
        if (!pc_machine) return;
        static constexpr char kCarriageReturn = '\r';
        uint16_t from = 0;
        for (uint16_t i = 0; i < length; ++i) {
            if (text[i] != '\n') continue;
            pc_machine->console_write(text + from, i - from);
            pc_machine->console_write(&kCarriageReturn, 1);
            from = i;
        }
        pc_machine->console_write(text + from, length - from);
    }
    void flush(Stream& s) {
        if (!s.pending.empty()) std::fwrite(s.pending.data(), 1, s.pending.size(), s.file);
        s.pending.clear();
        std::fflush(s.file);
    }
};

EmuRuntime::EmuRuntime() : impl_(std::make_unique<Impl>()) {}
EmuRuntime::~EmuRuntime() { flush(); }

void EmuRuntime::set_stdout(std::FILE* out) {
    impl_->flush(impl_->out);
    impl_->out.file = out;
}
void EmuRuntime::set_stderr(std::FILE* err) {
    impl_->flush(impl_->err);
    impl_->err.file = err;
}
void EmuRuntime::capture_output(bool capture) { impl_->capture = capture; }
const std::string& EmuRuntime::captured_stdout() const { return impl_->out.captured; }
const std::string& EmuRuntime::captured_stderr() const { return impl_->err.captured; }
void EmuRuntime::fail_allocations_from(int n) { impl_->fail_from = n; }

int EmuRuntime::register_exit_handler(void (*handler)()) {
    if (impl_->exit_handler || !handler) return -1;  // room for one handler
    impl_->exit_handler = handler;
    return 0;
}

void* EmuRuntime::allocate(uint16_t bytes) {
    int number = impl_->allocations++;
    if (impl_->fail_from >= 0 && number >= impl_->fail_from) return nullptr;
    // A DOS paragraph allocation: at least one byte, zeroed for reproducible runs.
    impl_->blocks.push_back(std::make_unique<uint8_t[]>(bytes == 0 ? 1 : bytes));
    return impl_->blocks.back().get();
}

void EmuRuntime::write_stdout(const char* text, uint16_t length) { impl_->write(impl_->out, text, length); }
void EmuRuntime::write_stderr(const char* text, uint16_t length) { impl_->write(impl_->err, text, length); }

void EmuRuntime::pause_ms(uint16_t milliseconds) {
    if (pc_machine) pc_machine->pause(static_cast<emu::Picoseconds>(milliseconds) * kPicosecondsPerMs);
}

void EmuRuntime::abort(uint8_t status) { throw ProgramAborted{status}; }

void EmuRuntime::run_exit_handler() {
    void (*handler)() = impl_->exit_handler;
    impl_->exit_handler = nullptr;  // runs once, as at process exit
    if (handler) handler();
}

void EmuRuntime::flush() {
    impl_->flush(impl_->out);
    impl_->flush(impl_->err);
}

void pc_bind(emu::Machine* machine, EmuRuntime* runtime) {
    pc_machine = machine;
    pc_runtime = runtime;
}

ProgramResult run_program(emu::Machine& machine, EmuRuntime& runtime, int (*entry)()) {
    ProgramResult result;
    pc_bind(&machine, &runtime);
    try {
        entry();
    } catch (const emu::MachineStopped&) {
        result.stopped = true;
    } catch (const ProgramAborted& aborted) {
        result.aborted = true;
        result.status = aborted.status;
    }
    if (!result.aborted) {
        try {
            runtime.run_exit_handler();
        } catch (const emu::MachineStopped&) {
            // The handler touched the stopped machine: it ends there.
            result.stopped = true;
        } catch (const ProgramAborted& aborted) {
            result.aborted = true;
            result.status = aborted.status;
        }
    }
    runtime.flush();
    return result;
}

void emu_busy_loop(uint16_t count) {
    // The loop's only effect is the time it takes: its set-up, then its counts.
    if (!pc_machine) return;
    pc_machine->execute(instructions::kBusyLoopSetup);
    pc_machine->execute_after(static_cast<int>(count) * instructions::kBusyLoopCount);
}
