// Files that appear under their name only once complete.
#pragma once

#include <string>

namespace host {

// A file written under a temporary name in the same folder and renamed to its
// final name only when complete: a failed write leaves nothing under the final
// name, and the temporary file is removed.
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

private:
    std::string final_path_;
    std::string temp_path_;
    std::string error_;
    bool done_ = false;
};

// A message for errno, "path: reason".
std::string file_error(const std::string& path, int error_number);

// Checks that a file can be created under the temporary name of `target`;
// false with `error` when not.
bool can_create(const AtomicFile& target, std::string& error);

}  // namespace host
