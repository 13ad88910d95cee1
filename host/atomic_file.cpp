#include "host/atomic_file.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace host {

namespace {

// --- The temporary files in the making ------------------------------------------
//
// Kept where a signal handler can reach them: a few fixed slots, each a path
// and a flag set once the path is whole and cleared before it changes, so
// that a handler running between two instructions sees only whole paths.
// (A run has at most a recording, a picture of a folder and a screenshot
// under way at once.)

constexpr int kSlots = 8;
constexpr size_t kPathBytes = 4096;

struct Slot {
    volatile std::sig_atomic_t used = 0;
    char path[kPathBytes] = {};
};
Slot slots[kSlots];

// The slot now holding `path`, or -1 when every slot is taken or the path
// too long (the file is then only removed by the program's own endings).
int hold(const std::string& path) {
    if (path.size() >= kPathBytes) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slots[i].used) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].used = 1;
        return i;
    }
    return -1;
}

void release(int slot) {
    if (slot >= 0) slots[slot].used = 0;
}

// A signal that would end the process: the temporary files go first, then
// the signal does what it would have done.
void remove_and_end(int signal_number) {
    remove_temp_files_now();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// The part after ".part" names the process that writes the file.
bool abandoned(std::string_view name, std::string_view final_name) {
    constexpr std::string_view kPart = ".part";
    if (name.size() <= 1 + final_name.size() + kPart.size() || name[0] != '.') return false;
    if (name.substr(1, final_name.size()) != final_name) return false;
    if (name.substr(1 + final_name.size(), kPart.size()) != kPart) return false;
    std::string_view digits = name.substr(1 + final_name.size() + kPart.size());
    pid_t pid = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return false;
    // Still being written by a process alive (ours, or another run's).
    return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH;
}

std::string temp_name_for(const std::string& final_path) {
    std::filesystem::path path(final_path);
    std::string name(".");
    name.append(path.filename().string()).append(".part").append(std::to_string(getpid()));
    return (path.parent_path() / name).string();
}

}  // namespace

std::string file_error(const std::string& path, int error_number) {
    return path + ": " + std::strerror(error_number);
}

AtomicFile::AtomicFile(std::string final_path)
    : final_path_(std::move(final_path)), temp_path_(temp_name_for(final_path_)), slot_(hold(temp_path_)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::commit() {
    if (done_) return error_.empty();
    done_ = true;
    // Renamed or removed below: either way no longer ours to remove.
    release(slot_);
    if (std::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
        error_ = file_error(final_path_, errno);
        std::remove(temp_path_.c_str());
        return false;
    }
    return true;
}

void AtomicFile::discard() {
    if (done_) return;
    done_ = true;
    std::remove(temp_path_.c_str());
    release(slot_);
}

void AtomicFile::remove_abandoned(const std::string& folder, const std::function<bool(std::string_view)>& ours) {
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, ec);
    if (ec) return;
    constexpr std::string_view kPart = ".part";
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        const size_t part = name.rfind(kPart);
        if (name.size() < 2 || name[0] != '.' || part == std::string::npos || part < 1) continue;
        const std::string_view final_name = std::string_view(name).substr(1, part - 1);
        if (!ours(final_name) || !abandoned(name, final_name)) continue;
        std::filesystem::remove(entry.path(), ec);
    }
}

void AtomicFile::remove_abandoned(const std::string& final_path) {
    const std::filesystem::path path(final_path);
    const std::string final_name = path.filename().string();
    remove_abandoned(path.parent_path().string(), [&](std::string_view name) { return name == final_name; });
}

void remove_temp_files_now() {
    for (Slot& slot : slots) {
        if (slot.used) unlink(slot.path);
    }
}

void remove_temp_files_on_fatal_signals() {
    // Every signal whose default action ends the process, but INT and TERM
    // (a headless run stops on them, SDL turns them into a window's close,
    // and does so only where it finds the default action), those the program
    // ignores (PIPE, XFSZ) and those no process can catch (KILL, STOP). Only
    // where nothing else (a sanitizer, the shell) has set a disposition.
    static constexpr int kFatal[] = {SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                     SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGSYS,    SIGTRAP};
    for (int signal_number : kFatal) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
}

bool can_create(const AtomicFile& target, std::string& error) {
    std::FILE* probe = std::fopen(target.temp_path().c_str(), "wb");
    if (!probe) {
        error = file_error(target.final_path(), errno);
        return false;
    }
    std::fclose(probe);
    std::remove(target.temp_path().c_str());
    return true;
}

}  // namespace host
