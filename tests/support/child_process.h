// Child processes that a test starts and waits for only so long: every wait
// has a limit, a child still running when its handle goes is killed and
// reaped, and a child dies with the test process, so that no step of a test
// can wait forever or leave a process behind, even on a loaded machine or
// when the test runner kills the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace host_test {

class ChildProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Runs `body` in a forked child, which exits with what it returns (or
    // replaces itself with another program). started() is false if no
    // process could be made.
    explicit ChildProcess(const std::function<int()>& body);
    ~ChildProcess();  // kills and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // True once the child has ended; it is then reaped and status() holds
    // its wait status. Does not wait.
    bool ended();

    // Waits until the child ends or `limit` has passed; true if it ended.
    bool wait_for(Clock::duration limit);

    // Ends the child at once (SIGKILL) and reaps it.
    void kill_now();

    // Asks the child to end with `signal_number`, and kills it if it has not
    // ended within `limit`.
    void stop(int signal_number, Clock::duration limit);

    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

// "exit status 1", "killed by signal 9 (Killed)".
std::string describe_wait_status(int status);

// A pipe whose read end waits only so long. Both ends close with it.
class LimitedPipe {
public:
    LimitedPipe();
    ~LimitedPipe();
    LimitedPipe(const LimitedPipe&) = delete;
    LimitedPipe& operator=(const LimitedPipe&) = delete;

    bool open() const { return fds_[0] >= 0; }
    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    void close_read_end();
    void close_write_end();

    // Reads one byte, waiting up to `limit`; -1 at the end of the pipe or
    // when the time is up, with `timed_out` telling which.
    int read_byte(ChildProcess::Clock::duration limit, bool& timed_out);

private:
    int fds_[2] = {-1, -1};
};

}  // namespace host_test
