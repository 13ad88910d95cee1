// A folder of its own for one test, under the system's temporary folder:
// empty when made, removed with everything in it when the object goes. Its
// name carries the running test's name and the process id, so that tests run
// side by side (ctest -j, two builds) never share one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace host_test {

class TempFolder {
public:
    TempFolder() : path_(std::filesystem::temp_directory_path() / name()) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` in the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static std::string name() {
        std::string name = "scroller_test";
        if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info()) {
            name.append("_").append(test->test_suite_name()).append("_").append(test->name());
        }
        name.append("_").append(std::to_string(getpid()));
        // Parameterised tests' names hold slashes.
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }

    std::filesystem::path path_;
};

}  // namespace host_test
