// The host's DOS run time: exit handler, allocation, output, pause, abort.
#include <gtest/gtest.h>

#include "platform/emu/instructions.h"
#include "platform/platform.h"
#include "platform/emu/runtime.h"

namespace {

// Counts the runs of count_handler. It is reset at the start of each parameterised case, and it is
// a global because an exit handler is a plain function pointer with no context.
int handler_runs = 0;
// Writes through pc_runtime, so "bye" appears in the captured output only if the handler ran while
// the runtime was still bound. The 4 is the text's length without its terminator.
void count_handler() {
    ++handler_runs;
    static const char kBye[] = "bye\n";
    pc_runtime->write_stdout(kBye, 4);
}

// One way a program can end: its entry point, the ProgramResult flags and status expected, and
// whether the exit handler is expected to have run.
struct Case {
    const char* name;
    int (*entry)();
    bool stopped, aborted, handler_ran;
    int status;
};

// Registers the handler and then returns 0 normally, so the run ends with neither flag set and the
// handler runs.
int entry_returns() {
    pc_runtime->register_exit_handler(count_handler);
    pc_runtime->write_stdout("hi ", 3);
    return 0;
}
// Reads the status port forever. Only the stop time set by the test ends this entry, and the
// result is stopped, yet the handler still runs.
int entry_polls_forever() {
    pc_runtime->register_exit_handler(count_handler);
    for (;;) pc_machine->in8(0x3DA);
}
// abort(3) is expected not to return, which is why there is no return statement. The result is
// aborted with status 3, and the handler is skipped.
int entry_aborts() {
    pc_runtime->register_exit_handler(count_handler);
    pc_runtime->abort(3);
}

class EmuRunProgram : public ::testing::TestWithParam<Case> {};

// Each case gets its own machine and runtime, so output captured in one case cannot reach the
// next. Capturing lets the test look for "bye" in stdout.
TEST_P(EmuRunProgram, RunsTheExitHandlerUnlessAborted) {
    const Case& c = GetParam();
    handler_runs = 0;
    emu::Machine machine;
    EmuRuntime runtime;
    runtime.capture_output(true);
    // 50'000'000'000 ps is 50 ms of virtual time; the polling entry point needs this stop to end
    // at all.
    machine.stop_at(50'000'000'000LL);
    ProgramResult r = run_program(machine, runtime, c.entry);
    EXPECT_EQ(r.stopped, c.stopped);
    EXPECT_EQ(r.aborted, c.aborted);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(handler_runs, c.handler_ran ? 1 : 0);
    EXPECT_EQ(runtime.captured_stdout().find("bye") != std::string::npos, c.handler_ran);
}

// Each instance is named by its Case's name field, for example EmuEndings/EmuRunProgram.stopped.
INSTANTIATE_TEST_SUITE_P(EmuEndings, EmuRunProgram,
                         ::testing::Values(Case{"returns", entry_returns, false, false, true, 0},
                                           Case{"stopped", entry_polls_forever, true, false, true, 0},
                                           Case{"aborted", entry_aborts, false, true, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// There is one exit-handler slot. The first registration returns 0 and a second returns nonzero,
// even for the same function.
TEST(EmuRuntime, OneExitHandlerOnly) {
    EmuRuntime runtime;
    EXPECT_EQ(runtime.register_exit_handler(count_handler), 0);
    EXPECT_NE(runtime.register_exit_handler(count_handler), 0);
}

// fail_allocations_from(2) lets the first two allocations succeed and fails every one after them,
// whatever its size, even a single byte. The blocks already handed out stay valid: a[97] keeps its
// value after the failures.
TEST(EmuRuntime, AllocationsLiveAndFailFromTheGivenOne) {
    EmuRuntime runtime;
    runtime.fail_allocations_from(2);
    auto* a = static_cast<uint8_t*>(runtime.allocate(98));
    auto* b = static_cast<uint8_t*>(runtime.allocate(98));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a[97] = 1;
    b[0] = 2;
    EXPECT_EQ(runtime.allocate(98), nullptr);
    EXPECT_EQ(runtime.allocate(1), nullptr);
    EXPECT_EQ(a[97], 1);
}

// pause_ms(100) moves the bound machine's clock by exactly 100 ms, which is 1e11 ps. Captured
// output keeps the bytes as written, including the backspace.
TEST(EmuRuntime, CapturesOutputAndPausesInVirtualTime) {
    emu::Machine machine;
    EmuRuntime runtime;
    pc_bind(&machine, &runtime);
    runtime.capture_output(true);
    runtime.write_stdout("\bab", 3);
    runtime.write_stderr("e", 1);
    emu::Picoseconds before = machine.now();
    runtime.pause_ms(100);
    EXPECT_EQ(machine.now() - before, 100'000'000'000LL);
    EXPECT_EQ(runtime.captured_stdout(), "\bab");
    EXPECT_EQ(runtime.captured_stderr(), "e");
    // emu_busy_loop is charged the same way the backend's busy loop is: the count times the
    // per-count instructions, plus the setup, priced by the machine's profile.
    emu_busy_loop(1000);
    EXPECT_EQ(machine.now() - before,
              100'000'000'000LL + machine.profile().instructions(1000 * instructions::kBusyLoopCount +
                                                                 instructions::kBusyLoopSetup));
    pc_bind(nullptr, nullptr);
}

// The backend charges the program's own instructions around each call, the
// machine the hardware's part (the bus's delay, a string instruction's words).
TEST(EmuBackend, EachCallChargesTheProgramsInstructionsBesideTheHardware) {
    namespace n = instructions;
    // Each step's lambda captures nothing, so it converts to a plain function pointer and reaches
    // the machine only through the pc_* calls bound by pc_bind.
    emu::Machine machine;
    EmuRuntime runtime;
    pc_bind(&machine, &runtime);
    // The expected costs are computed from this profile before any call, so the table stays right
    // for whichever profile a default Machine uses.
    const emu::Profile& p = machine.profile();
    struct Step {
        const char* name;
        void (*call)();
        emu::Picoseconds cost;
    };
    // A word OUT costs the same as a byte OUT. A fill costs one instruction per word plus the
    // block move's overhead, so 100 words cost 100 + kBlockMove instructions.
    const Step steps[] = {
        {"OUT", [] { pc_out8(0x3C4, 2); }, emu::kOutDelay + p.instructions(n::kPortAccess)},
        {"word OUT", [] { pc_out16(0x3C4, 0x0F02); }, emu::kOutDelay + p.instructions(n::kPortAccess)},
        {"IN", [] { pc_in8(0x3C5); }, emu::kInDelay + p.instructions(n::kPortAccess)},
        {"video byte", [] { pc_vram_write8(0, 1); }, p.instructions(n::kVideoAccess)},
        {"video word", [] { pc_vram_read16(0); }, p.instructions(n::kVideoAccess)},
        {"fill", [] { pc_vram_fill16(0, 0, 100); }, p.instructions(100 + n::kBlockMove)},
        {"busy loop", [] { pc_busy_loop(10000); }, p.instructions(10000 * n::kBusyLoopCount + n::kBusyLoopSetup)},
    };
    // Each step is timed on its own from the clock before it, so one step's cost cannot leak into
    // the next step's check.
    for (const Step& step : steps) {
        const emu::Picoseconds before = machine.now();
        step.call();
        EXPECT_EQ(machine.now() - before, step.cost) << step.name;
    }
    // The default machine's busy loop of 10000 counts: 3.75 ms.
    EXPECT_EQ(p.instructions(10000 * n::kBusyLoopCount), 3'750'000'000);
    pc_bind(nullptr, nullptr);
}

// Output written to a file instead of a console stays in the runtime's buffer: the file position
// stays 0 until flush(). The inner scope destroys the runtime before the file is closed.
TEST(EmuRuntime, RedirectedOutputIsBufferedUntilFlushed) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        EmuRuntime runtime;
        runtime.set_stdout(file);
        runtime.write_stdout("abc", 3);
        EXPECT_EQ(std::ftell(file), 0) << "fully buffered when not a console";
        runtime.flush();
        EXPECT_EQ(std::ftell(file), 3);
    }
    std::fclose(file);
}

}  // namespace
