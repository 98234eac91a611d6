/*
 * Checks the parsing of the command line and the later check of the files it names. parse() puts a
 * program name in front of the arguments and returns what parseOptions makes of them: no
 * exitStatus means the run may go ahead, 2 marks a bad argument, and 0 a request such as help that
 * ends there. Tables pair arguments with the expected message. The OptionFiles fixture builds a
 * small folder tree, and checkOptionFiles is tried on Options filled in directly, without the
 * parser.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace ew {
namespace {

// Takes the list by value so that the program name can go in front. The pointers in argv point
// into the strings of args, so args must be complete before they are gathered and must stay
// unchanged until parseOptions returns.
ParsedOptions parse(std::vector<std::string> args) {
    args.insert(args.begin(), "emberwing");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, ReadsTheHeadlessRunOptions) {
    auto p = parse({"--headless", "--frames", "600", "--report", "r.json", "--seed", "7", "--scene",
                    "Demo", "--fixed-dt", "0.02", "--prefs", "p.json", "--quality", "3"});
    // Stops the test on a failed parse, so that fixedDt is not dereferenced below without a value.
    ASSERT_FALSE(p.exitStatus) << p.message;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.frames, 600);
    EXPECT_EQ(p.options.report, "r.json");
    EXPECT_EQ(p.options.seed, 7u);
    EXPECT_EQ(p.options.scene, "Demo");
    EXPECT_FLOAT_EQ(*p.options.fixedDt, 0.02f);
    EXPECT_EQ(p.options.prefs, "p.json");
    EXPECT_EQ(p.options.quality, 3);
}

TEST(Options, BadArgumentsExitWithStatusTwo) {
    // One case each for a word in place of a number, a negative count, a level above the highest,
    // an unknown option and a step of zero.
    const std::vector<std::vector<std::string>> bad = {
        {"--headless", "--frames", "lots"}, {"--headless", "--frames", "-3"},
        {"--headless", "--quality", "9"},   {"--headless", "--no-such-option"},
        {"--headless", "--fixed-dt", "0"},
    };
    for (const auto& args : bad) {
        auto p = parse(args);
        // ASSERT and not EXPECT, because the next line dereferences the status.
        ASSERT_TRUE(p.exitStatus) << args.back();
        EXPECT_EQ(*p.exitStatus, 2) << args.back();
        EXPECT_NE(p.message.find("emberwing: "), std::string::npos) << p.message;
    }
}

TEST(Options, EveryValueIsCheckedWithOneMessageNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // the start of the message after "emberwing: "
    };
    // Several values aim at one particular slip. 1e3 is a number but not written as a whole one,
    // and 99999999999 does not fit 32 bits. nan compares false with every bound, so a check that
    // only looks for values outside the range would let it through. 1e-50 is too small for a
    // float, and 18446744073709551616 is 2^64, one more than 64 bits hold. The step 0.0078125 is
    // 1/128, exact in binary, so 86400 * 128 = 11059200 frames comes out without rounding.
    const Case cases[] = {
        {{"--frames", "0"}, "--frames 0: expected a whole number of frames from 1 to 10000000"},
        {{"--frames", "1e3"}, "--frames 1e3:"},
        {{"--frames", "99999999999"}, "--frames 99999999999:"},
        {{"--frames", "10000001"}, "--frames 10000001:"},
        {{"--seconds", "nan"}, "--seconds nan: expected seconds of game time above 0"},
        {{"--seconds", "inf"}, "--seconds inf:"},
        {{"--seconds", "1e13"}, "--seconds 1e13:"},
        {{"--seconds", "0"}, "--seconds 0:"},
        {{"--seconds", "-2"}, "--seconds -2:"},
        {{"--fixed-dt", "nan"}, "--fixed-dt nan: expected a step in seconds from 0.0001 to 1"},
        {{"--fixed-dt", "1e-50"}, "--fixed-dt 1e-50:"},
        {{"--fixed-dt", "2"}, "--fixed-dt 2:"},
        {{"--seed", "-1"}, "--seed -1: expected a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616"}, "--seed 18446744073709551616:"},
        {{"--seed", "1.5"}, "--seed 1.5:"},
        {{"--quality", "2.5"}, "--quality 2.5: expected a quality level from 0 to 5"},
        {{"--quality", "-1"}, "--quality -1:"},
        {{"--width", "0"}, "--width 0: expected a size in pixels from 16 to 8192"},
        {{"--width", "100000"}, "--width 100000:"},
        {{"--height", "nan"}, "--height nan:"},
        {{"--scene", ""}, "--scene: the value is empty"},
        {{"--prefs", ""}, "--prefs: the value is empty"},
        {{"--content", ""}, "--content: the value is empty"},
        {{"--script", ""}, "--script: the value is empty"},
        {{"--screenshot", ""}, "--screenshot: the value is empty"},
        {{"--report", ""}, "--report: the value is empty"},
        {{"--lang", ""}, "--lang: the value is empty"},
        {{"--lang", "Klingon"}, "--lang Klingon: unknown language"},
        {{"--seconds", "86400", "--fixed-dt", "0.0078125"},
         "--seconds 86400 at a step of 0.0078125 s is 11059200 frames; a run has at most 10000000"},
        {{"--screenshot", "s.png@5", "--frames", "3"},
         "--screenshot s.png@5: the run ends after --frames 3"},
        {{"--screenshot", "s.png@99999999999"}, "--screenshot s.png@99999999999:"},
    };
    for (const Case& c : cases) {
        // A copy, since the cases are const and --headless has to go in front.
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "--headless");
        auto p = parse(args);
        ASSERT_TRUE(p.exitStatus) << c.message;
        EXPECT_EQ(*p.exitStatus, 2) << c.message;
        // rfind with position 0 can only match at the very start, so a result of 0 means that the
        // message begins with the expected text.
        EXPECT_EQ(p.message.rfind(std::string("emberwing: ") + c.message, 0), 0u) << p.message;
        EXPECT_EQ(p.message.find('\n'), std::string::npos) << "one line: " << p.message;
    }
}

TEST(Options, TheLimitsThemselvesAreAccepted) {
    // Values at the edge of a range, and pairs that stay just inside a joint rule: 3600 s at a
    // step of 0.001 is 3,600,000 frames, under the ten million allowed, and a screenshot at frame
    // 3 of 3 still falls on a frame that is played.
    const std::vector<std::vector<std::string>> good = {
        {"--frames", "1"},
        {"--frames", "10000000"},
        {"--seconds", "86400"},
        {"--seconds", "0.001"},
        {"--fixed-dt", "0.0001"},
        {"--fixed-dt", "1"},
        {"--seed", "0"},
        {"--seed", "18446744073709551615"},
        {"--width", "16"},
        {"--height", "8192"},
        {"--quality", "0"},
        {"--quality", "5"},
        {"--lang", "German"},
        {"--seconds", "3600", "--fixed-dt", "0.001"},
        {"--screenshot", "s.png@3", "--frames", "3"},
    };
    for (auto args : good) {
        args.insert(args.begin(), "--headless");
        auto p = parse(args);
        // After the insertion args[1] is the option and args[2] its value. EXPECT is enough, as
        // nothing is dereferenced and the remaining cases can still run.
        EXPECT_FALSE(p.exitStatus) << args[1] << " " << args[2] << ": " << p.message;
    }
    // A window on real time: the frame count of a day depends on the machine.
    auto p = parse({"--seed", "18446744073709551615", "--seconds", "86400"});
    ASSERT_FALSE(p.exitStatus) << p.message;
    // 2^64 - 1 must arrive exactly; a detour through double would round it to 2^64.
    EXPECT_EQ(p.options.seed, 18446744073709551615u);
    EXPECT_DOUBLE_EQ(*p.options.seconds, 86400);
}

TEST(Options, ScreenshotsTakeAnOptionalFrame) {
    struct Case {
        const char* arg;
        const char* path;
        int frame;  // 0: the last frame
    };
    // The last case has two @ signs: the frame number follows the last one, and the earlier one
    // stays part of the path.
    const Case cases[] = {{"shot.png", "shot.png", 0},
                          {"out/shot.png@120", "out/shot.png", 120},
                          {"a@b/x.png@3", "a@b/x.png", 3}};
    for (const Case& c : cases) {
        auto p = parse({"--headless", "--screenshot", c.arg});
        ASSERT_FALSE(p.exitStatus) << p.message;
        EXPECT_EQ(p.options.screenshot, c.path);
        // An absent frame reads as 0, which cannot be confused with a given one because @0 is
        // refused below.
        EXPECT_EQ(p.options.screenshotFrame.value_or(0), c.frame);
    }
    // In turn: no number after the @, frame zero, a number that is none, and no path before the @.
    for (const char* bad : {"shot.png@", "shot.png@0", "shot.png@x", "@12"}) {
        auto p = parse({"--headless", "--screenshot", bad});
        ASSERT_TRUE(p.exitStatus) << bad;
        EXPECT_EQ(*p.exitStatus, 2);
        EXPECT_NE(p.message.find("--screenshot"), std::string::npos) << p.message;
    }
}

TEST(Options, TheWindowScriptsAndTheBotAreAvailableButNotTheBotWithAScript) {
    EXPECT_FALSE(parse({}).exitStatus) << "a window";
    // The names are accepted although this test creates no such files; whether files exist is a
    // matter for checkOptionFiles.
    EXPECT_FALSE(parse({"--headless", "--script", "s.txt", "--screenshot", "x.png"}).exitStatus);
    EXPECT_FALSE(parse({"--headless", "--autoplay"}).exitStatus);
    EXPECT_FALSE(parse({"--autoplay"}).exitStatus) << "the demo mode, in a window";
    auto p = parse({"--headless", "--autoplay", "--script", "s.txt"});
    ASSERT_TRUE(p.exitStatus);
    EXPECT_EQ(*p.exitStatus, 2);
    // The message has to name both sides of the conflict, the option and the script given with it.
    EXPECT_NE(p.message.find("--autoplay"), std::string::npos) << p.message;
    EXPECT_NE(p.message.find("s.txt"), std::string::npos) << p.message;
}

namespace fs = std::filesystem;

/// A folder with a content folder, a script, a plain file and a read-only folder in it.
struct OptionFiles : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("ew_options_" + std::to_string(::getpid()));
        fs::create_directories(dir / "content");
        fs::create_directories(dir / "locked");
        std::ofstream(dir / "content" / "project.json") << "{}";
        std::ofstream(dir / "script.txt") << "at 1 quit\n";
        std::ofstream(dir / "file.txt") << "x";
        // Without write permission the folder can still be listed and entered, but no file can be
        // created in it.
        fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    }
    void TearDown() override {
        std::error_code ec;
        // Write permission comes back first, so that anything inside the folder can be deleted.
        // The error code overloads keep a failed cleanup from throwing.
        fs::permissions(dir / "locked", fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string at(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(OptionFiles, AreCheckedBeforeTheRun) {
    struct Case {
        // Fills in the one path under test. The lambdas that call at() reach the fixture through
        // their capture, so they are only valid while the test runs.
        std::function<void(Options&)> set;
        std::string message;            // "": fine; else the start of the message
        bool needsPermissions = false;  // root may write anywhere
    };
    // An output file may already exist, as file.txt does, and a bare name such as report-here.json
    // has no folder part to check. A missing folder, a plain file in the folder's place and a
    // folder in the file's place each have their own message. The locked folder is readable, so as
    // content it fails for its missing project.json and needs no permission check.
    const std::vector<Case> cases = {
        {[](Options&) {}, ""},
        {[&](Options& o) { o.content = at("content"); }, ""},
        {[&](Options& o) { o.content = at("none"); },
         "--content " + at("none") + ": no such folder"},
        {[&](Options& o) { o.content = at("file.txt"); },
         "--content " + at("file.txt") + ": is not a folder"},
        {[&](Options& o) { o.content = at("locked"); },
         "--content " + at("locked") + ": not a content folder (no project.json in it)"},
        {[&](Options& o) { o.script = at("script.txt"); }, ""},
        {[&](Options& o) { o.script = at("none.txt"); },
         "--script " + at("none.txt") + ": no such file"},
        {[&](Options& o) { o.script = at("content"); },
         "--script " + at("content") + ": is a folder, not a file"},
        {[&](Options& o) { o.report = at("report.json"); }, ""},
        {[&](Options& o) { o.report = at("file.txt"); }, ""},
        {[](Options& o) { o.report = "report-here.json"; }, ""},
        {[&](Options& o) { o.report = at("no/report.json"); },
         "--report " + at("no/report.json") + ": the folder " + at("no") + " does not exist"},
        {[&](Options& o) { o.report = at("file.txt/report.json"); },
         "--report " + at("file.txt/report.json") + ": " + at("file.txt") + " is not a folder"},
        {[&](Options& o) { o.report = at("content"); },
         "--report " + at("content") + ": is a folder, not a file"},
        {[&](Options& o) { o.report = at("locked/report.json"); },
         "--report " + at("locked/report.json") + ": the folder " + at("locked") +
             " cannot be written",
         true},
        {[&](Options& o) { o.screenshot = at("no/shot.png"); },
         "--screenshot " + at("no/shot.png") + ": the folder " + at("no") + " does not exist"},
        {[&](Options& o) { o.prefs = at("no/prefs.json"); },
         "--prefs " + at("no/prefs.json") + ": the folder " + at("no") + " does not exist"},
        {[&](Options& o) { o.prefs = at("content"); },
         "--prefs " + at("content") + ": is a folder"},
    };
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        // Root passes permission checks, so the locked folder would count as writable and the
        // expected message would not come.
        if (c.needsPermissions && root) continue;
        // Fresh for each case, so that a path set by one cannot cause the message of the next.
        Options o;
        c.set(o);
        const std::string problem = checkOptionFiles(o);
        if (c.message.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_EQ(problem.rfind(c.message, 0), 0u) << problem << "\nexpected: " << c.message;
        }
    }
}

TEST(Options, HelpExitsWithStatusZero) {
    auto p = parse({"--help"});
    // Tests that a status is present, not its value, so a status of 0 passes here and is then
    // compared on the next line.
    ASSERT_TRUE(p.exitStatus);
    EXPECT_EQ(*p.exitStatus, 0);
    EXPECT_NE(p.message.find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace ew
