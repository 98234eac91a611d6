#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"

namespace ew {
namespace {

ParsedOptions parse(std::vector<std::string> args) {
    args.insert(args.begin(), "emberwing");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(Options, ReadsTheHeadlessRunOptions) {
    auto p = parse({"--headless", "--frames", "600", "--report", "r.json", "--seed", "7", "--scene",
                    "Demo", "--fixed-dt", "0.02", "--prefs", "p.json", "--quality", "3"});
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
    const std::vector<std::vector<std::string>> bad = {
        {"--headless", "--frames", "lots"}, {"--headless", "--frames", "-3"},
        {"--headless", "--quality", "9"},   {"--headless", "--no-such-option"},
        {"--headless", "--fixed-dt", "0"},
    };
    for (const auto& args : bad) {
        auto p = parse(args);
        ASSERT_TRUE(p.exitStatus) << args.back();
        EXPECT_EQ(*p.exitStatus, 2) << args.back();
        EXPECT_NE(p.message.find("emberwing: "), std::string::npos) << p.message;
    }
}

TEST(Options, ScreenshotsTakeAnOptionalFrame) {
    struct Case {
        const char* arg;
        const char* path;
        int frame;  // 0: the last frame
    };
    const Case cases[] = {{"shot.png", "shot.png", 0},
                          {"out/shot.png@120", "out/shot.png", 120},
                          {"a@b/x.png@3", "a@b/x.png", 3}};
    for (const Case& c : cases) {
        auto p = parse({"--headless", "--screenshot", c.arg});
        ASSERT_FALSE(p.exitStatus) << p.message;
        EXPECT_EQ(p.options.screenshot, c.path);
        EXPECT_EQ(p.options.screenshotFrame.value_or(0), c.frame);
    }
    for (const char* bad : {"shot.png@", "shot.png@0", "shot.png@x", "@12"}) {
        auto p = parse({"--headless", "--screenshot", bad});
        ASSERT_TRUE(p.exitStatus) << bad;
        EXPECT_EQ(*p.exitStatus, 2);
        EXPECT_NE(p.message.find("--screenshot"), std::string::npos) << p.message;
    }
}

TEST(Options, TheWindowAndScriptsAreAvailableButAutoplayIsNot) {
    EXPECT_FALSE(parse({}).exitStatus) << "a window";
    EXPECT_FALSE(parse({"--headless", "--script", "s.txt", "--screenshot", "x.png"}).exitStatus);
    auto p = parse({"--headless", "--autoplay"});
    ASSERT_TRUE(p.exitStatus);
    EXPECT_EQ(*p.exitStatus, 2);
    EXPECT_NE(p.message.find("--autoplay"), std::string::npos);
}

TEST(Options, HelpExitsWithStatusZero) {
    auto p = parse({"--help"});
    ASSERT_TRUE(p.exitStatus);
    EXPECT_EQ(*p.exitStatus, 0);
    EXPECT_NE(p.message.find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace ew
