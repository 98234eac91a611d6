/*
 * Turns the command line into an Options value that later code can use without checking again, or
 * into an exit status with a message. parseOptions lets CLI11 fill the text fields and flags, then
 * runs four checks in a fixed order over the same Options, each returning "" or the first fault.
 * Numbers take a detour through strings so that their errors read like the others.
 * checkOptionFiles is a separate, later step: it looks at the disk, and needs the screenshot path
 * already split from its frame.
 */
#include "app/Options.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/services/SystemLanguage.h"

namespace ew {
namespace {

namespace fs = std::filesystem;

// The whole text must be one number: "12abc" stops at "a", so ptr falls short of end, and an empty
// text or a value too large for T sets ec. from_chars skips no leading blanks and takes no plus
// sign.
template <class T>
bool wholeNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// from_chars reads "nan" and "inf" too; no option wants them.
bool finiteNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// A stream prints six significant digits and drops trailing zeros, so limits read as 86400 and
// 0.0001, where std::to_string would give 86400.000000.
std::string shown(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Takes the error number as an argument, so callers pass errno from the access call that has just
// failed.
std::string why(int error) {
    return std::strerror(error);
}

/// The numbers of the command line as typed, checked and converted after parsing,
/// so every fault gets the same kind of message.
struct NumberTexts {
    std::string frames, seconds, fixedDt, seed, quality, width, height;
};

/// "" or what is wrong with the numbers, converted into `o`.
std::string readNumbers(const CLI::App& app, const NumberTexts& t, Options& o) {
    // Asks whether the option was typed, not whether its text is non-empty, so an empty number
    // still reaches the conversion and is refused. CLI11 throws for a name it does not know, so
    // the names here must match those registered in parseOptions.
    auto given = [&](const char* name) { return app.count(name) > 0; };
    if (given("--frames")) {
        int n = 0;
        if (!wholeNumber(t.frames, n) || n < 1 || n > kMaxFrames)
            return "--frames " + t.frames + ": expected a whole number of frames from 1 to " +
                   std::to_string(kMaxFrames);
        o.frames = n;
    }
    if (given("--seconds")) {
        double s = 0;
        // Zero is refused but the upper limit itself is allowed. The range tests run only after
        // the conversion succeeded.
        if (!finiteNumber(t.seconds, s) || s <= 0 || s > kMaxSeconds)
            return "--seconds " + t.seconds +
                   ": expected seconds of game time above 0 and at most " + shown(kMaxSeconds);
        o.seconds = s;
    }
    if (given("--fixed-dt")) {
        double dt = 0;
        if (!finiteNumber(t.fixedDt, dt) || dt < kMinFixedDt || dt > kMaxFixedDt)
            return "--fixed-dt " + t.fixedDt + ": expected a step in seconds from " +
                   shown(kMinFixedDt) + " to " + shown(kMaxFixedDt);
        // Narrowed only after the range check in double. As a float, 0.0001 is slightly below
        // kMinFixedDt, so checking the narrowed value would refuse the smallest step that the
        // message promises.
        o.fixedDt = static_cast<float>(dt);
    }
    if (given("--seed")) {
        std::uint64_t seed = 0;
        // The unsigned type does the range check: from_chars accepts no minus sign for it, and
        // 18446744073709551616, one above the maximum, is reported as out of range.
        if (!wholeNumber(t.seed, seed))
            return "--seed " + t.seed + ": expected a whole number from 0 to " +
                   std::to_string(std::numeric_limits<std::uint64_t>::max());
        o.seed = seed;
    }
    if (given("--quality")) {
        int q = 0;
        if (!wholeNumber(t.quality, q) || q < 0 || q > 5)
            return "--quality " + t.quality + ": expected a quality level from 0 to 5";
        o.quality = q;
    }
    // The tuples hold pointers, so the copies made by the loop still write into `o`. Width and
    // height are independent: one may be given without the other.
    for (auto [name, text, size] : {std::tuple{"--width", &t.width, &o.width},
                                    std::tuple{"--height", &t.height, &o.height}}) {
        if (!given(name)) continue;
        int px = 0;
        if (!wholeNumber(*text, px) || px < kMinWindowSize || px > kMaxWindowSize)
            return std::string(name) + " " + *text + ": expected a size in pixels from " +
                   std::to_string(kMinWindowSize) + " to " + std::to_string(kMaxWindowSize);
        *size = px;
    }
    return "";
}

/// "" or the first text option that was given but is empty ("" would silently mean
/// "the default").
std::string emptyText(const CLI::App& app, const Options& o) {
    // The table order decides which option is named when several are empty. Number options are
    // absent because readNumbers refuses an empty number itself.
    const std::tuple<const char*, const std::string*, const char*> texts[] = {
        {"--scene", &o.scene, "a scene name, build index or scene file"},
        {"--prefs", &o.prefs, "the preference file"},
        {"--content", &o.content, "the content folder"},
        {"--script", &o.script, "a script file"},
        {"--screenshot", &o.screenshot, "a PNG file"},
        {"--report", &o.report, "a JSON file"},
        {"--lang", &o.lang, "a language name such as English or German"},
    };
    for (const auto& [name, value, expected] : texts) {
        // Both tests are needed: an option that was not given is empty too, and that is the normal
        // case.
        if (app.count(name) > 0 && value->empty())
            return std::string(name) + ": the value is empty; expected " + expected;
    }
    return "";
}

/// "" or what is wrong with `--screenshot PATH@FRAME`, split into `o`.
std::string splitScreenshot(Options& o) {
    const auto at = o.screenshot.rfind('@');
    if (at == std::string::npos) return "";
    const std::string frame = o.screenshot.substr(at + 1);
    int n = 0;
    const bool digits = !frame.empty() && std::all_of(frame.begin(), frame.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || !wholeNumber(frame, n) || n < 1 || n > kMaxFrames)
        return "--screenshot " + o.screenshot +
               ": the frame after @ must be a whole number from 1 to " + std::to_string(kMaxFrames);
    if (at == 0) return "--screenshot " + o.screenshot + ": needs a file name before the @";
    // Relies on readNumbers having filled o.frames already. Frame 30 of a 30-frame run is still
    // accepted.
    if (o.frames && n > *o.frames)
        return "--screenshot " + o.screenshot + ": the run ends after --frames " +
               std::to_string(*o.frames);
    o.screenshotFrame = n;
    // The path is cut only after the last check, so each message above can quote the option as it
    // was typed.
    o.screenshot = o.screenshot.substr(0, at);
    return "";
}

/// "" or why the options together make a run the game refuses.
std::string checkTogether(const Options& o) {
    // The number of frames can be worked out only when the step is known: headless runs have a
    // fixed one, and --fixed-dt sets one. A windowed run without it skips this check.
    if (o.seconds && (o.headless || o.fixedDt)) {
        const double dt = o.fixedDt.value_or(1.0f / 60.0f);
        // Rounded up because a part of a step still costs a frame. A full day at the default 1/60
        // s is 5184000 frames and passes; at 0.001 s it is about 86.4 million, above kMaxFrames,
        // and is refused although each value is valid alone.
        const double frames = std::ceil(*o.seconds / dt);
        if (frames > kMaxFrames)
            return "--seconds " + shown(*o.seconds) + " at a step of " + shown(dt) + " s is " +
                   std::to_string(static_cast<long long>(frames)) + " frames; a run has at most " +
                   std::to_string(kMaxFrames);
    }
    if (o.autoplay && !o.script.empty())
        return "--autoplay and --script " + o.script + " would both work the controls; give one";
    // An empty name means the option was not given, and the system's language applies.
    if (!o.lang.empty() && !languageFromName(o.lang))
        return "--lang " + o.lang + ": unknown language; the names are " + languageNames();
    return "";
}

}  // namespace

ParsedOptions parseOptions(int argc, const char* const* argv) {
    ParsedOptions out;
    Options& o = out.options;
    // CLI11 keeps references to these strings and to the fields of `o` and writes them during
    // parse, so both must stay in place until then.
    NumberTexts t;
    CLI::App app{"Emberwing: a dragon's action game", "emberwing"};
    app.add_option("--scene", o.scene, "start in this scene: name, build index or scene file");
    app.add_flag("--headless", o.headless, "no window and no audio device; fixed time step");
    // Bound to a string, so CLI11 accepts any text and readNumbers judges it; type_name replaces
    // the generic text label in the help. The limits in these descriptions are typed by hand and
    // must be changed together with the constants in the header.
    app.add_option("--frames", t.frames, "quit after N frames (1 to 10000000)")->type_name("N");
    app.add_option("--seconds", t.seconds, "quit after S seconds of game time (at most a day)")
        ->type_name("S");
    app.add_option("--fixed-dt", t.fixedDt,
                   "every frame advances exactly SEC, 0.0001 to 1 (default 1/60 headless)")
        ->type_name("SEC");
    app.add_option("--seed", t.seed, "seed of the game's random generator")->type_name("N");
    app.add_option("--prefs", o.prefs, "the preference store file");
    app.add_option("--content", o.content, "the content folder");
    app.add_option("--script", o.script, "timed input from a script file");
    app.add_flag("--autoplay", o.autoplay, "a bot plays through the on-screen controls");
    app.add_option("--screenshot", o.screenshot, "save a PNG of the frame: PATH[@FRAME]");
    app.add_option("--report", o.report, "on exit, write a JSON report to PATH");
    app.add_option("--lang", o.lang, "language instead of the system's");
    app.add_option("--quality", t.quality, "graphics quality level 0-5")->type_name("N");
    app.add_option("--width", t.width, "window width in pixels (16 to 8192)")->type_name("W");
    app.add_option("--height", t.height, "window height in pixels (16 to 8192)")->type_name("H");
    app.add_flag("--mute", o.mute, "no sound, and no sound device opened");
    app.add_flag("--debug", o.debug, "debug keys for developers");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
        // would end as an error with status 2.
        out.exitStatus = 0;
        out.message = app.help();
        return out;
    } catch (const CLI::ParseError& e) {
        out.exitStatus = 2;
        out.message = std::string("emberwing: ") + e.what() + "\nRun with --help for the options.";
        return out;
    }
    std::string fault = emptyText(app, o);
    // The order matters: splitScreenshot compares with the converted --frames, and checkTogether
    // uses the converted seconds and step. Each check runs only if those before it found nothing,
    // so one fault is reported.
    if (fault.empty()) fault = readNumbers(app, t, o);
    if (fault.empty()) fault = splitScreenshot(o);
    if (fault.empty()) fault = checkTogether(o);
    if (!fault.empty()) {
        // Without a fault exitStatus stays empty, which tells the caller to run. With one, the
        // options may be only partly filled in.
        out.exitStatus = 2;
        out.message = "emberwing: " + fault;
    }
    return out;
}

// The error_code form of status does not throw; a failed lookup shows in the returned status
// instead. Links are followed, so the target is what gets judged.
std::string inputFileProblem(const fs::path& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) return "no such file";
    if (fs::is_directory(st)) return "is a folder, not a file";
    // Devices and pipes exist and are not folders, but are refused here.
    if (!fs::is_regular_file(st)) return "is not a regular file";
    if (::access(path.c_str(), R_OK) != 0) return "cannot be read (" + why(errno) + ")";
    return "";
}

std::string outputFileProblem(const fs::path& path) {
    std::error_code ec;
    // A bare "shot.png" has no parent path, and an empty path names no folder, so the current
    // folder stands in.
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const fs::file_status dirStatus = fs::status(dir, ec);
    if (!fs::exists(dirStatus)) return "the folder " + dir.string() + " does not exist";
    if (!fs::is_directory(dirStatus)) return dir.string() + " is not a folder";
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) return "is a folder, not a file";
    // The folder too: the preference store saves through a temporary file and a rename.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "the folder " + dir.string() + " cannot be written (" + why(errno) + ")";
    // A file that does not exist yet is fine, since the folder check above covers creating it. An
    // existing one must be writable itself.
    if (fs::exists(st) && ::access(path.c_str(), W_OK) != 0)
        return "cannot be written (" + why(errno) + ")";
    return "";
}

// Creates and opens nothing. An empty path means the option was not given and is skipped; the
// first fault found is returned.
std::string checkOptionFiles(const Options& o) {
    if (!o.content.empty()) {
        std::error_code ec;
        if (!fs::is_directory(o.content, ec))
            return "--content " + o.content + ": " +
                   (fs::exists(o.content, ec) ? "is not a folder" : "no such folder");
        const fs::path project = fs::path(o.content) / "project.json";
        // Tested apart from inputFileProblem so that a wrong folder gets a message saying so,
        // while a project.json that is a folder or unreadable gets its own reason.
        if (!fs::exists(project, ec))
            return "--content " + o.content + ": not a content folder (no project.json in it)";
        if (std::string p = inputFileProblem(project); !p.empty())
            return "--content " + o.content + ": project.json " + p;
    }
    if (!o.script.empty()) {
        if (std::string p = inputFileProblem(o.script); !p.empty())
            return "--script " + o.script + ": " + p;
    }
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--report", &o.report}, {"--screenshot", &o.screenshot}, {"--prefs", &o.prefs}};
    for (const auto& [name, path] : outputs) {
        if (path->empty()) continue;
        if (std::string p = outputFileProblem(*path); !p.empty())
            return std::string(name) + " " + *path + ": " + p;
    }
    return "";
}

}  // namespace ew
