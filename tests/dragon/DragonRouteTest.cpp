// The dragon's route through the Valley, driven by an input script as a player would drive it:
// walk to the wolves' den, fight with the skill keys and buttons, kill and gain experience;
// then, with a stored level of 10, take off by the Fly button.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "platform/core/HardwareInput.h"

namespace ew::test {
namespace {

namespace fs = std::filesystem;

class DragonRoute : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ew_dragon_route_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        HardwareInput::Reset();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
        HardwareInput::Reset();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    nlohmann::json run(const std::string& script) {
        write("route.txt", script);
        Options o;
        o.headless = true;
        o.mute = true;
        o.scene = "Valley";
        o.script = (dir / "route.txt").string();
        o.prefs = (dir / "prefs.json").string();
        o.report = (dir / "report.json").string();
        o.width = 320;
        o.height = 180;
        EXPECT_EQ(runGame(o), 0);
        std::ifstream in(dir / "report.json");
        return nlohmann::json::parse(in);
    }
    static void press(std::string& s, double at, const char* key, double hold = 0.1) {
        char line[96];
        std::snprintf(line, sizeof line, "at %.2f key %s down\nat %.2f key %s up\n", at, key,
                      at + hold, key);
        s += line;
    }

    static void click(std::string& s, double at, const char* object) {
        char line[96];
        std::snprintf(line, sizeof line, "at %.2f click %s\n", at, object);
        s += line;
    }

    fs::path dir;
};

TEST_F(DragonRoute, WalksToTheWolvesFightsWithItsSkillsAndGainsExperience) {
    std::string s;
    press(s, 0.5, "D", 2.7);  // turn towards the den
    press(s, 3.2, "W", 2.8);  // and walk there
    // Then fight: bite and claw, a breath of fire every fifth blow, turning a little after each
    // to find the wolves round about.
    int blow = 0;
    for (double t = 6.5; t < 60; t += 0.8, ++blow) {
        if (blow % 10 == 5) {
            click(s, t, "FireButton");  // the on-screen button, as a finger would
        } else {
            press(s, t, blow % 5 == 0 ? "3" : blow % 2 ? "1" : "2");
        }
        press(s, t + 0.2, "D", 0.3);
    }
    press(s, 60.0, "Space");  // too young to fly: the lock message
    s += "at 60.5 quit\n";
    const nlohmann::json report = run(s);
    const auto showing = [&report](const char* key) {
        for (const auto& k : report["screens"]) {
            if (k == key) return true;
        }
        return false;
    };
    EXPECT_TRUE(showing("flylvl")) << report["screens"];
    EXPECT_TRUE(showing("Ground"));
    EXPECT_FALSE(showing("Fly"));
    EXPECT_GE(report["monsters"]["kills"].get<int>(), 1);
    const nlohmann::json& player = report["player"];
    EXPECT_TRUE(player["level"].get<int>() > 1 || player["experience"].get<int>() > 0) << player;
    EXPECT_FALSE(player["dead"].get<bool>());
    EXPECT_FALSE(player["flying"].get<bool>()) << "a level-1 dragon cannot fly";
    EXPECT_EQ(report["log"]["errors"], 0);
}

TEST_F(DragonRoute, AtStoredLevelTenTakesOffAndFlies) {
    write("prefs.json", "{\"level\": 10}\n");
    std::string s;
    click(s, 1.0, "FlyButton");
    press(s, 1.5, "W", 6);
    press(s, 2.0, "R", 1.5);  // pull up
    s += "at 8.0 quit\n";
    const nlohmann::json report = run(s);
    // The flight controls replaced the ground controls.
    bool fly = false, ground = false;
    for (const auto& k : report["screens"]) {
        fly = fly || k == "Fly";
        ground = ground || k == "Ground";
    }
    EXPECT_TRUE(fly) << report["screens"];
    EXPECT_FALSE(ground);
    const nlohmann::json& player = report["player"];
    EXPECT_EQ(player["level"], 10);
    EXPECT_TRUE(player["flying"].get<bool>());
    // In the air, above the shore it started from (10.7 up).
    EXPECT_GT(player["position"][1].get<float>(), 16.0f) << player;
    EXPECT_EQ(report["log"]["errors"], 0);
}

}  // namespace
}  // namespace ew::test
