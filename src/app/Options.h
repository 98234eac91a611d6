#pragma once

#include <cstdint>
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

/// The outcome of reading the command line: options to run with, or an exit
/// status (0 after --help, 2 for bad arguments) with what to print.
struct ParsedOptions {
    Options options;
    std::optional<int> exitStatus;
    std::string message;
};

/// Parse argv. Options whose subsystem is not in this build are refused with a
/// clear message (exit status 2). `--screenshot PATH@FRAME` is split into the
/// path and the frame.
ParsedOptions parseOptions(int argc, const char* const* argv);

}  // namespace ew
