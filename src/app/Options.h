#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ew {

/// What the command line asked for.
struct Options {
    std::string scene;  // name, build index or file; empty: build index 0
    bool headless = false;
    std::optional<int> frames;
    std::optional<double> seconds;
    std::optional<float> fixedDt;
    std::optional<std::uint64_t> seed;
    std::string prefs;
    std::string content;
    std::string script;
    bool autoplay = false;
    std::string screenshot;              // the PNG's path (without any @FRAME)
    std::optional<int> screenshotFrame;  // from PATH@FRAME; none: the last frame
    std::string report;
    std::string lang;
    std::optional<int> quality;
    std::optional<int> width, height;
    bool mute = false;
    bool debug = false;
};

// The longest run the command line asks for: past a day, game time in single precision
// no longer resolves a frame, and the report's frame samples outgrow memory.
constexpr int kMaxFrames = 10'000'000;
constexpr double kMaxSeconds = 86'400;
constexpr double kMinFixedDt = 1e-4;
constexpr double kMaxFixedDt = 1;
constexpr int kMinWindowSize = 16;
constexpr int kMaxWindowSize = 8192;

/// The outcome of reading the command line: options to run with, or an exit
/// status (0 after --help, 2 for bad arguments) with what to print.
struct ParsedOptions {
    Options options;
    std::optional<int> exitStatus;
    std::string message;
};

/// Parse argv and check every value: numbers are finite and within the limits
/// above, a seed fits 64 bits, a text option given is not empty, `--lang` names a
/// language, a `--screenshot` frame is within `--frames`. Files are not looked at
/// here (see checkOptionFiles). The first fault is refused with one message naming
/// the option and its value (exit status 2). Options whose subsystem is not in this
/// build are refused too. `--screenshot PATH@FRAME` is split into the path and the frame.
ParsedOptions parseOptions(int argc, const char* const* argv);

/// The files the options name, checked before a run starts: `--content` is a folder
/// with a project.json, `--script` a readable file, and `--report`, `--screenshot` and
/// `--prefs` can be written (their folder exists and is writable; the path is not a
/// folder). Returns "" or one message naming the option, the path and the fault.
std::string checkOptionFiles(const Options& options);

/// Why `path` cannot be read as a file ("" if it can): missing, a folder, unreadable.
std::string inputFileProblem(const std::filesystem::path& path);
/// Why a file cannot be written at `path` ("" if it can): its folder is missing or
/// not writable, or the path is a folder or a file that cannot be written.
std::string outputFileProblem(const std::filesystem::path& path);

}  // namespace ew
