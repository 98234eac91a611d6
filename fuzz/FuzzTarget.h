#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// A fuzz target is one file, fuzz/<Name>Fuzz.cpp, that defines `ew::fuzz::fuzzOne`. The build
// links it twice: with libFuzzer's driver as `fuzz-<name>` (the `fuzz` preset only), and with
// the corpus replayer as `fuzz-replay-<name>`, which ctest runs over tests/fuzz/<name>/.

namespace ew::fuzz {

/// Feed one input to the code under test. Bad input that the code refuses with its own error
/// is the expected outcome; anything else (a crash, a sanitizer report, an exception of another
/// kind, a broken invariant) aborts the process. Returns 0, as libFuzzer wants.
int fuzzOne(const std::uint8_t* data, std::size_t size);

/// A broken invariant: says what, and aborts so that libFuzzer keeps the input.
[[noreturn]] inline void finding(const std::string& what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
    std::abort();
}

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) finding("cannot write " + file.string());
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A fresh folder for one process's scratch files, removed with the object. It lies in
/// /dev/shm where there is one: the targets write and flush files on every input.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name) {
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0
                                               ? shm
                                               : std::filesystem::temp_directory_path();
        dir_ = base / ("ew-fuzz-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_, ec);
        std::filesystem::create_directories(dir_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

}  // namespace ew::fuzz
