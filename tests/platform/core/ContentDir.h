#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace ew::test {

/// A content folder in a temporary directory, written from strings (file name under
/// content/ → text); removed with the object.
class ContentDir {
public:
    explicit ContentDir(const std::map<std::string, std::string>& files) {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("ew-content-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)) /
               "content";
        std::filesystem::create_directories(dir_);
        for (const auto& [name, text] : files) {
            std::filesystem::create_directories((dir_ / name).parent_path());
            std::ofstream(dir_ / name) << text;
        }
    }
    ~ContentDir() { std::filesystem::remove_all(dir_.parent_path()); }
    ContentDir(const ContentDir&) = delete;
    ContentDir& operator=(const ContentDir&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

}  // namespace ew::test
