// The DOS run time of a program that runs on the emulated PC: one exit handler,
// memory that lives until the process ends, standard output and error, the
// millisecond pause (virtual time) and an abort with a status.
//
// A program is started with run_program(): it binds the machine and the run
// time, calls the program entry, and then, as the C run time does at exit,
// runs the registered exit handler. A MachineStopped thrown by the machine
// (time limit, host stop) ends the entry early; the exit handler still runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "emu/machine.h"

class EmuRuntime {
public:
    EmuRuntime();
    ~EmuRuntime();

    // Standard output goes to `out` (stdout by default) or, when capturing,
    // into captured_stdout(). A console gets every byte at once; a redirected
    // stream is fully buffered, as a DOS C run time does it. Standard output
    // and error also go to the bound machine's DOS console (its text screen),
    // each line feed as carriage return and line feed.
    void set_stdout(std::FILE* out);
    void set_stderr(std::FILE* err);
    void capture_output(bool capture);
    const std::string& captured_stdout() const;
    const std::string& captured_stderr() const;

    // Tests: allocation number n (from 0) and every later one fail.
    void fail_allocations_from(int n);

    // --- What platform.h calls ---
    int register_exit_handler(void (*handler)());
    void* allocate(uint16_t bytes);
    void write_stdout(const char* text, uint16_t length);
    void write_stderr(const char* text, uint16_t length);
    void pause_ms(uint16_t milliseconds);
    [[noreturn]] void abort(uint8_t status);

    // --- run_program's side ---
    void run_exit_handler();
    void flush();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct ProgramResult {
    int status = 0;         // the status given to pc_abort, else 0
    bool stopped = false;   // the machine stopped the program (time limit, host stop)
    bool aborted = false;   // the program called pc_abort
};

// Runs entry() on `machine` with `runtime`, then the exit handler (not after an abort).
ProgramResult run_program(emu::Machine& machine, EmuRuntime& runtime, int (*entry)());

// The machine and run time that platform.h reaches; set by run_program and by
// pc_bind for tests that call the layers directly.
extern emu::Machine* pc_machine;
extern EmuRuntime* pc_runtime;
void pc_bind(emu::Machine* machine, EmuRuntime* runtime);

// The counted busy loop: charges the bound machine its instructions (its
// set-up and three a count); the host does not count along, as the loop has
// no other effect.
void emu_busy_loop(uint16_t count);
