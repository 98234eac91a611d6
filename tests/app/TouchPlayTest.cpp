// The Valley played with the on-screen controls alone, through the real game binary: input
// scripts of touches and clicks (the mouse as a finger), no keys. Each run starts from a store
// on disk and is checked from its report and from the store it leaves behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace ew::test {
namespace {

namespace fs = std::filesystem;

class TouchPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ew_touch_play_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    /// Plays the Valley headless with the script `name` of tests/fixtures/touch, starting from a
    /// store holding `store` (nothing: a fresh store), and returns the report. From the first
    /// screen, the script itself goes through the menu into the Valley.
    nlohmann::json play(const std::string& name, const std::string& store = "",
                        bool fromFirstScreen = false) {
        if (!store.empty()) std::ofstream(dir / "prefs.json") << store << "\n";
        fs::path script = fs::path(EW_TEST_FIXTURES) / "touch" / name;
        if (fromFirstScreen) script = withoutScreenshots(script);
        const std::string command =
            std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '") + EW_GAME_BINARY +
            "' --content '" EW_SOURCE_CONTENT_DIR "' --headless --mute" +
            (fromFirstScreen ? "" : " --scene Valley") + " --seed 1" +
            " --width 1280 --height 720 --script '" + script.string() + "' --prefs '" +
            (dir / "prefs.json").string() + "' --report '" + (dir / "report.json").string() +
            "' > '" + (dir / "out.txt").string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(dir / "report.json");
        if (!in) {
            ADD_FAILURE() << "no report from " << name;
            return nlohmann::json::object();
        }
        return nlohmann::json::parse(in);
    }
    nlohmann::json saved() const {
        std::ifstream in(dir / "prefs.json");
        return in ? nlohmann::json::parse(in) : nlohmann::json::object();
    }
    /// A copy of a script without its screenshots (they would make the run draw every frame).
    fs::path withoutScreenshots(const fs::path& script) const {
        std::ifstream in(script);
        const fs::path out = dir / script.filename();
        std::ofstream copy(out);
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(" screenshot ") == std::string::npos) copy << line << "\n";
        }
        return out;
    }
    static bool showing(const nlohmann::json& report, const char* screen) {
        for (const auto& k : report["screens"]) {
            if (k == screen) return true;
        }
        return false;
    }

    fs::path dir;
};

TEST_F(TouchPlay, FromLevelOneItFightsWithTheButtonsSwitchesCamerasAndPausesAndResumes) {
    const nlohmann::json r = play("valley-fight.txt");
    ASSERT_TRUE(r.contains("player")) << r.dump();
    EXPECT_EQ(r["log"]["errors"], 0) << "every click found its button";
    EXPECT_GE(r["monsters"]["kills"].get<int>(), 1);
    const nlohmann::json& p = r["player"];
    EXPECT_FALSE(p["dead"].get<bool>());
    EXPECT_TRUE(p["level"].get<int>() > 1 || p["experience"].get<int>() > 0) << p;
    const nlohmann::json store = saved();
    EXPECT_GT(store.value("EXP", 0) + store.value("level", 1), 1) << "the experience was kept";
    // Two taps of the camera button: behind and above, the orbit, then the fly-by.
    EXPECT_EQ(r["camera"]["type"], "Velocity");
    // Paused for two seconds of the run and resumed: game time stood still meanwhile.
    EXPECT_FALSE(r["paused"].get<bool>());
    EXPECT_FALSE(showing(r, "Paused"));
    const double wall = r["frames"].get<double>() / 60;
    EXPECT_NEAR(wall - r["gameTime"].get<double>(), 2.0, 0.1);
}

TEST_F(TouchPlay, ItWinsAMateByTouchAndSpendsTheNextLevelsPointsInThePanels) {
    // Level 3 (the jade dragon's), a few points of experience short of level 4.
    const nlohmann::json r = play("valley-mate-points.txt", R"({"level": 3, "EXP": 440})");
    ASSERT_TRUE(r.contains("player")) << r.dump();
    EXPECT_EQ(r["log"]["errors"], 0);
    const nlohmann::json& p = r["player"];
    EXPECT_EQ(p["level"], 4) << "a kill brought the next level";
    ASSERT_EQ(r["mates"].size(), 1u);
    EXPECT_EQ(r["mates"][0]["name"], "JadeMate");
    EXPECT_LT(r["mates"][0]["distance"].get<double>(), 10) << "it followed the player";
    const nlohmann::json store = saved();
    EXPECT_EQ(store.value("mateJadeMate", 0), 1);
    EXPECT_EQ(store.value("level", 0), 4);
    // Both stat points went to health, the three skill points to Fire (level 1 to 4: the cap).
    EXPECT_EQ(store.value("stats", -1), 0);
    EXPECT_EQ(store.value("hp", 0), 2);
    EXPECT_EQ(store.value("skill", -1), 0);
    EXPECT_EQ(store.value("slFire", 0), 4);
    EXPECT_GT(p["maxhp"].get<int>(), p["maxmp"].get<int>()) << "health grew with its points";
    EXPECT_FALSE(showing(r, "stats"));
    EXPECT_FALSE(showing(r, "skills"));
    EXPECT_FALSE(r["paused"].get<bool>()) << "closing the panels let the game run on";
}

TEST_F(TouchPlay, AtLevelTenItFliesWithThePadsAndTheMateFollowsInTheAir) {
    const nlohmann::json r = play("valley-flight.txt", R"({"level": 10, "mateIvoryMate": 1})");
    ASSERT_TRUE(r.contains("player")) << r.dump();
    EXPECT_EQ(r["log"]["errors"], 0);
    const nlohmann::json& p = r["player"];
    EXPECT_TRUE(p["flying"].get<bool>());
    EXPECT_TRUE(showing(r, "Fly"));
    EXPECT_FALSE(showing(r, "Ground"));
    // Up from the shore (10.7) and away from the start point (535, 378).
    EXPECT_GT(p["position"][1].get<double>(), 25) << p;
    const double dx = p["position"][0].get<double>() - 535;
    const double dz = p["position"][2].get<double>() - 378;
    EXPECT_GT(dx * dx + dz * dz, 50.0 * 50.0) << "it flew forward, not only up" << p;
    ASSERT_EQ(r["mates"].size(), 1u);
    const nlohmann::json& m = r["mates"][0];
    EXPECT_EQ(m["name"], "IvoryMate");
    EXPECT_TRUE(m["flying"].get<bool>()) << "it took off after the player";
    EXPECT_GT(m["secondsAloft"].get<double>(), 15);
    EXPECT_LT(m["farthestAloft"].get<double>(), 80) << "it kept up in the air";
    EXPECT_LT(m["distance"].get<double>(), 30) << "and came back to the hovering player";
}

TEST_F(TouchPlay, ANewPlayersRouteFromTheFirstScreenFightsWadesWalksTheRiverFallsAndRetries) {
    // The route the screenshots in docs/ were taken on: the menu by clicks, the wolves, the
    // skill buttons, the lake's shallows, the river, a death among the wolves, Retry.
    const nlohmann::json r = play("valley-route.txt", "", true);
    ASSERT_TRUE(r.contains("player")) << r.dump();
    EXPECT_EQ(r["scene"]["name"], "Valley");
    EXPECT_EQ(r["log"]["errors"], 0) << "every click found its button";
    EXPECT_EQ(r["log"]["warnings"], 0);
    EXPECT_GE(r["monsters"]["kills"].get<int>(), 1) << "the skill buttons killed";
    // Retried: alive again at the start, with the experience earned before the fall.
    const nlohmann::json& p = r["player"];
    EXPECT_FALSE(p["dead"].get<bool>());
    EXPECT_FALSE(showing(r, "gover"));
    const double dx = p["position"][0].get<double>() - 535;
    const double dz = p["position"][2].get<double>() - 378;
    EXPECT_LT(dx * dx + dz * dz, 15.0 * 15.0) << "back at the start point" << p;
    EXPECT_GT(p["experience"].get<int>(), 0) << p;
}

}  // namespace
}  // namespace ew::test
