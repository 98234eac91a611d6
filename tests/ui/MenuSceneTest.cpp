#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "app/Options.h"

namespace ew {
namespace {

namespace fs = std::filesystem;

struct MenuRun {
    const char* script;
    std::vector<std::string> screens;
};

// The menu skeleton (a fixture now; the game's menu is content/scenes/menu.json) driven end to end by scripted clicks through the real
// pointer path: the screens showing at the end are what the navigation left.
TEST(MenuScene, ScriptedClicksNavigateBetweenScreens) {
    const MenuRun runs[] = {
        {"at 0.5 click btnSettings\nat 1.5 quit\n", {"Settings"}},
        {"at 0.5 click btnSettings\nat 1.2 click btnSettingsBack\nat 2.0 quit\n", {"Main"}},
        {"at 0.5 click btnQuit\nat 1.0 quit\n", {"Main", "exit"}},   // "dontset": nothing hidden
        {"at 0.5 click btnQuit\nat 1.0 click btnNo\nat 1.8 quit\n", {"Main"}},
        {"at 0.5 click btnRest\nat 2.5 quit\n", {"Main", "Paused"}},  // paused: the fade waits for game time
        {"at 0.5 click btnRest\nat 1.0 click btnResume\nat 2.0 quit\n", {"Main"}},
    };
    fs::path dir = fs::temp_directory_path() / ("ew-menu-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const MenuRun& run : runs) {
        std::ofstream(dir / "menu.script") << run.script;
        Options o;
        o.headless = true;
        o.scene = EW_TEST_FIXTURES "/ui/menu-skeleton.json";
        o.script = (dir / "menu.script").string();
        o.report = (dir / "report.json").string();
        o.prefs = (dir / "prefs.json").string();
        ASSERT_EQ(runGame(o), 0) << run.script;
        auto report = nlohmann::json::parse(std::ifstream(dir / "report.json"));
        EXPECT_EQ(report["screens"].get<std::vector<std::string>>(), run.screens) << run.script;
        EXPECT_EQ(report["log"]["errors"], 0) << run.script;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ew
