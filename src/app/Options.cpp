#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace ew {

ParsedOptions parseOptions(int argc, const char* const* argv) {
    ParsedOptions out;
    Options& o = out.options;
    CLI::App app{"Emberwing: a dragon's action game", "emberwing"};
    app.add_option("--scene", o.scene, "start in this scene: name, build index or scene file");
    app.add_flag("--headless", o.headless, "no window and no audio device; fixed time step");
    app.add_option("--frames", o.frames, "quit after N frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", o.seconds, "quit after S seconds of game time")
        ->check(CLI::PositiveNumber);
    app.add_option("--fixed-dt", o.fixedDt,
                   "every frame advances exactly SEC (default 1/60 headless)")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", o.seed, "seed of the game's random generator");
    app.add_option("--prefs", o.prefs, "the preference store file");
    app.add_option("--content", o.content, "the content folder");
    app.add_option("--script", o.script, "timed input from a script file");
    app.add_flag("--autoplay", o.autoplay, "a bot plays through the on-screen controls");
    app.add_option("--screenshot", o.screenshot, "save a PNG of the frame: PATH[@FRAME]");
    app.add_option("--report", o.report, "on exit, write a JSON report to PATH");
    app.add_option("--lang", o.lang, "language instead of the system's");
    app.add_option("--quality", o.quality, "graphics quality level 0-5")->check(CLI::Range(0, 5));
    app.add_option("--width", o.width, "window width in pixels")->check(CLI::PositiveNumber);
    app.add_option("--height", o.height, "window height in pixels")->check(CLI::PositiveNumber);
    app.add_flag("--mute", o.mute, "no sound");
    app.add_flag("--debug", o.debug, "debug keys for developers");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out.exitStatus = 0;
        out.message = app.help();
        return out;
    } catch (const CLI::ParseError& e) {
        out.exitStatus = 2;
        out.message = std::string("emberwing: ") + e.what() + "\nRun with --help for the options.";
        return out;
    }
    auto refuse = [&](const std::string& what) {
        out.exitStatus = 2;
        out.message = "emberwing: " + what;
    };
    if (o.autoplay) {
        refuse("--autoplay is not available in this build yet");
        return out;
    }
    if (auto at = o.screenshot.rfind('@'); at != std::string::npos) {
        const std::string frame = o.screenshot.substr(at + 1);
        const bool digits =
            !frame.empty() && frame.size() < 10 &&
            std::all_of(frame.begin(), frame.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || std::stoi(frame) < 1) {
            refuse("--screenshot " + o.screenshot +
                   ": the frame after @ must be a whole number from 1 on");
            return out;
        }
        o.screenshotFrame = std::stoi(frame);
        o.screenshot = o.screenshot.substr(0, at);
    }
    if (o.screenshotFrame && o.screenshot.empty())
        refuse("--screenshot needs a file name before the @");
    return out;
}

}  // namespace ew
