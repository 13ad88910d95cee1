// Files that appear under their name only once complete.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace host {

// A file written under a temporary name in the same folder and renamed to its
// final name only when complete: a failed write leaves nothing under the final
// name, and the temporary file is removed. The temporary name is hidden and
// names the process that writes it (".show.gif.part1234"): only a process
// killed outright (SIGKILL) leaves one behind, which the next recording to the
// same file removes.
class AtomicFile {
public:
    explicit AtomicFile(std::string final_path);
    ~AtomicFile();  // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& final_path() const { return final_path_; }
    const std::string& temp_path() const { return temp_path_; }
    // Renames the temporary file to the final name; false (and error()) on failure.
    bool commit();
    void discard();
    const std::string& error() const { return error_; }

    // Removes the temporary files of `final_path` left by processes that are
    // gone.
    static void remove_abandoned(const std::string& final_path);
    // The same for every file of `folder` whose final name `ours` accepts.
    static void remove_abandoned(const std::string& folder, const std::function<bool(std::string_view)>& ours);

private:
    std::string final_path_;
    std::string temp_path_;
    std::string error_;
    int slot_;  // where a signal handler finds temp_path_, or -1
    bool done_ = false;
};

// Removes every temporary file in the making. Safe in a signal handler.
void remove_temp_files_now();

// Signals that end the process by default first remove the temporary files in
// the making, then end it as they would have.
void remove_temp_files_on_fatal_signals();

// A message for errno, "path: reason".
std::string file_error(const std::string& path, int error_number);

// Checks that a file can be created under the temporary name of `target`;
// false with `error` when not.
bool can_create(const AtomicFile& target, std::string& error);

}  // namespace host
