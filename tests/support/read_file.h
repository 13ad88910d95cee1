// A whole file's bytes as a string (empty when it cannot be read): what a
// program under test wrote to its redirected output.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace host_test {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace host_test
