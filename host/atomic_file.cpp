#include "host/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace host {

namespace {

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
    : final_path_(std::move(final_path)), temp_path_(temp_name_for(final_path_)) {}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::commit() {
    if (done_) return error_.empty();
    done_ = true;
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
