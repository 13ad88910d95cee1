/*
 * Runs test code in forked children and reads pipes with a time limit. The fork happens in the
 * ChildProcess constructor, and pid_ then tells the parent (a positive pid), a failed fork (-1)
 * and the child (which never returns from the constructor) apart. ended() is the only place that
 * reaps: it calls waitpid without blocking and latches ended_ and status_. wait_for, kill_now,
 * stop and the destructor all build on it, so a child is reaped at most once.
 * LimitedPipe::read_byte uses poll with the time that is left, so the whole read stays within one
 * deadline even when it is retried.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace host_test {

namespace {

// How often a wait for a child looks again.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// A reaped child that a kill did not reach within this long is left to the
// system rather than hang the test.
constexpr auto kReapLimit = std::chrono::seconds(10);

// Rounds down to whole milliseconds and clamps a passed deadline to 0, so poll never gets a
// negative (endless) timeout and returns at once when the time is up.
int milliseconds_left(ChildProcess::Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ChildProcess::Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::function<int()>& body) {
    // Read before the fork: in the child, getpid() would give the child's own id, and the
    // getppid() check below needs the parent's.
    const pid_t parent = getpid();
    pid_ = fork();
    // The parent and a failed fork (pid_ -1, started() false) return here; only the child, which
    // sees 0, goes on.
    if (pid_ != 0) return;
    // Dies with the test process, even one killed by the test runner; if the
    // test process is already gone, at once.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    // _exit skips the atexit handlers and stdio flushing of the copied test process, so the child
    // cannot flush the parent's buffered output a second time.
    _exit(body());
}

ChildProcess::~ChildProcess() {
    if (started() && !ended()) kill_now();
}

bool ChildProcess::ended() {
    // A child never started counts as ended, so kill_now and stop do nothing for it.
    if (ended_ || !started()) return true;
    pid_t r = waitpid(pid_, &status_, WNOHANG);
    // ECHILD means there is nothing left to reap, which also counts as ended; status_ then keeps
    // its old value. A result of 0 means the child is still running.
    if (r == pid_ || (r < 0 && errno == ECHILD)) ended_ = true;
    return ended_;
}

// Checks every 20 ms, so a true result can come up to one interval after the child ended; a zero
// limit checks only once.
bool ChildProcess::wait_for(Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (!ended()) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

void ChildProcess::kill_now() {
    if (!started() || ended()) return;
    kill(pid_, SIGKILL);
    // Reaps the child after SIGKILL, so it does not stay a zombie.
    wait_for(kReapLimit);
}

void ChildProcess::stop(int signal_number, Clock::duration limit) {
    if (!started() || ended()) return;
    kill(pid_, signal_number);
    // Falls back to SIGKILL when the polite signal is ignored or is too slow.
    if (!wait_for(limit)) kill_now();
}

std::string describe_wait_status(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    return "wait status " + std::to_string(status);
}

LimitedPipe::LimitedPipe() {
    // Both ends -1 on failure, so open() is false and the close calls skip them.
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
}

LimitedPipe::~LimitedPipe() {
    close_read_end();
    close_write_end();
}

void LimitedPipe::close_read_end() {
    // The descriptor is reset to -1, so a second call or the destructor does not close a number
    // that may have been reused.
    if (fds_[0] >= 0) close(fds_[0]);
    fds_[0] = -1;
}

void LimitedPipe::close_write_end() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
}

int LimitedPipe::read_byte(ChildProcess::Clock::duration limit, bool& timed_out) {
    const auto deadline = ChildProcess::Clock::now() + limit;
    timed_out = false;
    for (;;) {
        pollfd p{fds_[0], POLLIN, 0};
        // Each pass recomputes the time left, so retries after EINTR cannot stretch the limit.
        int ready = poll(&p, 1, milliseconds_left(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            timed_out = true;
            return -1;
        }
        unsigned char byte = 0;
        ssize_t n = read(fds_[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 (all writers closed) gives -1 with timed_out false. The byte comes back as
        // 0..255, so -1 stays distinct.
        return n == 1 ? byte : -1;
    }
}

}  // namespace host_test
