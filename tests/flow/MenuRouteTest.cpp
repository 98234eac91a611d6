#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "flow/PlayerSettings.h"
#include "platform/services/Prefs.h"

namespace ew {
namespace {

namespace fs = std::filesystem;

// The player's way through the game from a fresh start, with the mouse and the back key:
// the menu's start advert is closed, Play, the Valley, back to the menu (another advert), the
// Highlands, back, Free Flight, back; and Settings with a quality change. Each leg ends in its
// own report, in the scene it reached.
TEST(MenuRoute, MenuToEveryPlaySceneAndBackToSettings) {
    const fs::path dir = fs::temp_directory_path() / ("ew-route-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string toValley =
        "at 5.2 click btnAdvertClose\n"  // the start advert can be closed after 3 s
        "at 5.6 click btnPlay\n"
        "at 6.3 click btnValley\n";
    const std::string backAndSettings =
        "at 9.0 key Escape down\n"  // the back key from the game: to the menu
        "at 9.05 key Escape up\n"
        "at 13.0 click btnAdvertClose\n"
        "at 13.4 click btnSettings\n"
        "at 14.1 click btnQualityFast\n"
        "at 14.4 click btnSettingsBack\n";
    struct Leg {
        std::string script;
        int scene;
        std::vector<std::string> screens;
    };
    // From the Valley back to the menu, on to the Highlands, back, and into Free Flight.
    const std::string toHighlands =
        "at 9.0 key Escape down\n"
        "at 9.05 key Escape up\n"
        "at 13.0 click btnAdvertClose\n"
        "at 13.4 click btnPlay\n"
        "at 14.1 click btnHighlands\n";
    const std::string toFreeFlight =
        "at 18.0 key Escape down\n"
        "at 18.05 key Escape up\n"
        "at 22.0 click btnAdvertClose\n"
        "at 22.4 click btnPlay\n"
        "at 23.1 click btnFreeFlight\n";
    const std::string backToMenu =
        "at 27.0 key Escape down\n"
        "at 27.05 key Escape up\n";
    const Leg legs[] = {
        {toValley + "at 8.5 quit\n", 1, {"Game"}},
        {toValley + toHighlands + "at 17.0 quit\n", 2, {"Game"}},
        {toValley + toHighlands + toFreeFlight + "at 26.0 quit\n", 3, {"Game"}},
        {toValley + toHighlands + toFreeFlight + backToMenu + "at 30.0 quit\n", 0, {"Main"}},
        // Last, as the store it leaves is checked below.
        {toValley + backAndSettings + "at 15.5 quit\n", 0, {"Main"}},
    };
    for (const Leg& leg : legs) {
        fs::remove(dir / "prefs.json");
        fs::remove(dir / "prefs.json.bak");
        std::ofstream(dir / "route.txt") << leg.script;
        Options o;
        o.headless = true;
        o.mute = true;
        o.script = (dir / "route.txt").string();
        o.report = (dir / "report.json").string();
        o.prefs = (dir / "prefs.json").string();
        ASSERT_EQ(runGame(o), 0) << leg.script;
        const auto report = nlohmann::json::parse(std::ifstream(dir / "report.json"));
        EXPECT_EQ(report["scene"]["index"], leg.scene) << leg.script;
        // The scene's own screens must be up; the HUD may show more beside them.
        const auto showing = report["screens"].get<std::vector<std::string>>();
        for (const std::string& screen : leg.screens) {
            EXPECT_NE(std::find(showing.begin(), showing.end(), screen), showing.end())
                << screen << " is not showing after\n" << leg.script;
        }
        EXPECT_EQ(report["log"]["errors"], 0) << "every click found its button";
    }
    const auto prefs = nlohmann::json::parse(std::ifstream(dir / "prefs.json"));
    EXPECT_EQ(prefs.value("quality", -1), 1) << "the quality chosen in the menu is kept";
    fs::remove_all(dir);
}

// The Settings screen's own rows through the real menu: each click reaches its button and is
// saved at once.
TEST(MenuRoute, SettingsRowsAreClickedAndKept) {
    const fs::path dir = fs::temp_directory_path() / ("ew-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "route.txt") << "at 5.2 click btnAdvertClose\n"
                                        "at 5.6 click btnSettings\n"
                                        "at 6.3 click btnEffectsDown\n"
                                        "at 6.4 click btnEffectsDown\n"
                                        "at 6.5 click btnMusicUp\n"
                                        "at 6.6 click btnSensitivityUp\n"
                                        "at 6.7 click btnInvertPitch\n"
                                        "at 6.8 click btnLargeText\n"
                                        "at 6.9 click btnLargeText\n"
                                        "at 7.0 click btnReducedMotion\n"
                                        "at 7.2 quit\n";
    Options o;
    o.headless = true;
    o.mute = true;
    o.script = (dir / "route.txt").string();
    o.report = (dir / "report.json").string();
    o.prefs = (dir / "prefs.json").string();
    ASSERT_EQ(runGame(o), 0);
    const auto report = nlohmann::json::parse(std::ifstream(dir / "report.json"));
    EXPECT_EQ(report["log"]["errors"], 0) << "every click found its button";
    const auto prefs = nlohmann::json::parse(std::ifstream(dir / "prefs.json"));
    struct Case {
        const char* key;
        int value;
    } cases[] = {{"sfxVolume", 80}, {"musicVolume", 90}, {"lookSensitivity", 110},
                 {"invertPitch", 1}, {"largeText", 0}, {"reducedMotion", 1}};
    for (const Case& c : cases) EXPECT_EQ(prefs.value(c.key, -1), c.value) << c.key;
    // The settings in force are the process's: back to the defaults for the tests after this.
    Prefs::global().DeleteAll();
    PlayerSettings::apply();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ew
