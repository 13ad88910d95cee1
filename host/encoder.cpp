/*
 * Runs ffmpeg as a child process that reads from a pipe on its standard input. Its messages go to
 * an in-memory file that is read back afterwards. start forks and execs, and write pushes bytes
 * until they are all taken or the encoder fails. finish, a failed write or the destructor calls
 * stop, which closes the input so that ffmpeg reaches its end, then waits for it. On failure,
 * failure_reason turns the wait status and the messages into one line about the output under the
 * name shown_as.
 */
#include "host/encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// The pipe to the encoder: 1 MB, what an unprivileged process may ask for
// (/proc/sys/fs/pipe-max-size).
constexpr int kPipeBytes = 1 << 20;

// Causes of a failed write that ffmpeg reports in the C library's words.
constexpr int kWriteErrors[] = {ENOSPC, EFBIG, EDQUOT, EROFS, EACCES, EIO};

// A normal exit gives its code and a signal gives its name; anything else gives the raw status.
std::string describe_exit(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    // The search resumes after the inserted text, so a replacement containing `from` is not
    // replaced again. An empty `from` would match endlessly, hence the guard.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The last line of the encoder's messages that says something.
std::string last_line(const std::string& messages) {
    // Trailing blanks are skipped first, and a carriage return also counts as a line break:
    // "a\nb\r\n" gives "b".
    size_t end = messages.find_last_not_of(" \r\n");
    if (end == std::string::npos) return "";
    size_t start = messages.find_last_of("\r\n", end);
    return messages.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

bool ffmpeg_on_path() {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    size_t start = 0;
    // Using <= means a trailing colon still yields an empty last entry, which, like any empty
    // entry, stands for the current folder.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/ffmpeg";
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

EncoderProcess::EncoderProcess(std::string output, std::string shown_as)
    : output_(std::move(output)), shown_as_(std::move(shown_as)) {}

EncoderProcess::~EncoderProcess() {
    stop();
    if (messages_ >= 0) close(messages_);
}

bool EncoderProcess::start(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"ffmpeg"};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);

    // A write to an encoder that has died must fail with EPIPE, not kill us.
    signal(SIGPIPE, SIG_IGN);
    // dup2 in the child copies this to stderr without the close-on-exec flag, so ffmpeg still
    // writes into it.
    messages_ = memfd_create("ffmpeg-messages", MFD_CLOEXEC);
    if (messages_ < 0) return fail_to_start(errno);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return fail_to_start(errno);
    // Room for a few whole pictures, so that the two sides do not take turns
    // every 64 KB (the default); without it, the default serves.
    fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
    pid_t child = fork();
    if (child < 0) {
        int error = errno;
        close(fds[0]);
        close(fds[1]);
        return fail_to_start(error);
    }
    if (child == 0) {
        // ffmpeg gets a process group of its own, so a terminal's Ctrl-C, which is sent to ours,
        // does not reach it.
        setpgid(0, 0);
        dup2(fds[0], STDIN_FILENO);
        dup2(messages_, STDERR_FILENO);
        execvp("ffmpeg", argv.data());
        // Exit code 127 with no messages is what failure_reason reads as ffmpeg not started.
        _exit(127);
    }
    setpgid(child, child);  // also here, so that no signal can reach it before it has done so
    close(fds[0]);
    input_ = fds[1];
    child_ = child;
    return true;
}

bool EncoderProcess::fail_to_start(int error_number) {
    error_ = std::string("cannot start ffmpeg: ") + std::strerror(error_number);
    return false;
}

bool EncoderProcess::write(const uint8_t* data, size_t size) {
    if (input_ < 0) return false;
    while (size > 0) {
        // A partial write moves on by what was taken. A zero or a failure other than EINTR (EPIPE
        // once ffmpeg is gone, SIGPIPE being ignored) makes it wait for the encoder and report
        // why.
        ssize_t n = ::write(input_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail_from_encoder();
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool EncoderProcess::finish() {
    // With no child left, an earlier outcome is kept.
    if (child_ < 0) return error_.empty();
    return fail_from_encoder();
}

bool EncoderProcess::fail_from_encoder() {
    int status = stop();
    // Only exit code 0 succeeds, and the first recorded reason is kept.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (error_.empty()) error_ = failure_reason(status, messages(), output_, shown_as_);
    return false;
}

int EncoderProcess::stop() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    int status = 0;
    if (child_ > 0) {
        // EINTR is retried so the child is always reaped. With no child, status stays 0, which
        // reads as a clean exit.
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }
    return status;
}

std::string EncoderProcess::messages() const {
    std::string text;
    if (messages_ < 0) return text;
    char buffer[4096];
    off_t at = 0;
    // pread reads from offset 0 whatever ffmpeg's own writes did to the shared file offset.
    for (ssize_t n; (n = pread(messages_, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, static_cast<size_t>(n));
    return text;
}

std::string EncoderProcess::failure_reason(int wait_status, const std::string& messages, const std::string& output,
                                           const std::string& shown_as) {
    // A file size limit the encoder did not ignore.
    if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == SIGXFSZ) return shown_as + ": " + std::strerror(EFBIG);
    // Each write error's C library wording is searched for in list order, so a full disk shows as
    // such rather than as ffmpeg's last line.
    for (int error : kWriteErrors) {
        if (messages.find(std::strerror(error)) != std::string::npos) return shown_as + ": " + std::strerror(error);
    }
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 127 && messages.empty()) {
        return shown_as + ": ffmpeg could not be started";
    }
    std::string line = last_line(messages);
    // The real output path is replaced by the name the user knows.
    replace_all(line, output, shown_as);
    std::string reason = shown_as + ": ffmpeg failed (" + describe_exit(wait_status) + ")";
    return line.empty() ? reason : reason + ": " + line;
}

}  // namespace host
