// The bot plays each play scene headless for a while; the run's report and the store it leaves
// must show a game that went right: no error lines, nothing flung off to nowhere, monsters killed,
// experience gained and kept on disk. And the same seed plays the same game.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "platform/audio/AudioListener.h"

namespace ew {
namespace {

namespace fs = std::filesystem;

struct AutoplayRun : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ew_autoplay_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    /// Plays `scene` from a new store (or one holding `store`); the report of the run.
    nlohmann::json play(const std::string& scene, int frames, std::uint64_t seed,
                        const char* store = nullptr) {
        fs::remove(dir / "prefs.json");
        fs::remove(dir / "prefs.json.bak");
        if (store) std::ofstream(dir / "prefs.json") << store;
        Options o;
        o.headless = true;
        o.mute = true;
        o.autoplay = true;
        o.scene = scene;
        o.frames = frames;
        o.seed = seed;
        o.report = (dir / "report.json").string();
        o.prefs = (dir / "prefs.json").string();
        EXPECT_EQ(runGame(o), 0) << scene;
        return nlohmann::json::parse(std::ifstream(dir / "report.json"));
    }
};

TEST_F(AutoplayRun, EveryPlaySceneIsPlayedWithoutFaults) {
    struct Case {
        const char* scene;
        bool fights;  // the scene has the player's dragon and monsters for the bot to hunt
    };
    const Case cases[] = {{"Valley", true}, {"Highlands", true}, {"Free Flight", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const auto report = play(c.scene, 3600, 7);
        EXPECT_EQ(report["scene"]["name"], c.scene) << "the bot stayed in the scene";
        EXPECT_EQ(report["log"]["errors"], 0);
        EXPECT_EQ(report["transforms"]["nonFinite"], 0);
        EXPECT_LT(report["transforms"]["farthest"].get<double>(), 5000.0) << "nothing runs away";
        if (!c.fights) continue;
        EXPECT_GT(report["autoplay"]["casts"].get<int>(), 0) << "the bot used the skill buttons";
        EXPECT_GT(report["monsters"]["kills"].get<int>(), 0);
        const auto& player = report["player"];
        EXPECT_TRUE(player["level"].get<int>() > 1 || player["experience"].get<int>() > 0)
            << "experience was gained";
        // What the store on disk holds is what the player earned.
        const auto store = nlohmann::json::parse(std::ifstream(dir / "prefs.json"), nullptr, false);
        ASSERT_TRUE(store.is_object()) << "the store is whole JSON";
        EXPECT_EQ(store.value("level", 1), player["level"].get<int>());
        EXPECT_EQ(store.value("EXP", 0), player["experience"].get<int>());
    }
}

TEST_F(AutoplayRun, TheSameSeedPlaysTheSameGame) {
    // Two separate starts of the real game, as a player's two runs would be.
    const auto run = [this](const char* name) {
        const fs::path report = dir / (std::string(name) + ".json");
        const fs::path store = dir / (std::string(name) + "-prefs.json");
        const std::string command = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '") +
                                    EW_GAME_BINARY + "' --content '" EW_SOURCE_CONTENT_DIR
                                    "' --headless --mute --autoplay --scene Valley --seed 11"
                                    " --frames 1800 --prefs '" +
                                    store.string() + "' --report '" + report.string() +
                                    "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return nlohmann::json::parse(std::ifstream(report));
    };
    const auto first = run("first");
    const auto second = run("second");
    for (const char* part : {"player", "monsters", "autoplay", "transforms", "screens"}) {
        EXPECT_EQ(first[part], second[part]) << part;
    }
}

TEST_F(AutoplayRun, TheSameSeedPlaysTheSameGameAgainInOneProcess) {
    // Whatever one game leaves behind in the process must not change the next one: a second
    // run with the same seed plays as the first did, also after a game of another seed and
    // scene in between. A player of level 9 in the Valley with a mate won in an earlier game
    // fights beside it and may win another.
    struct Case {
        const char* scene;
        int frames;
        const char* store;
    };
    const Case cases[] = {{"Valley", 3600, R"({"level": 9, "mateJadeMate": 1})"},
                          {"Highlands", 1800, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const auto first = play(c.scene, c.frames, 11, c.store);
        if (c.store) {
            EXPECT_GT(first["player"]["mates"].get<int>(), 0) << "the mate joined";
        }
        play("Valley", 600, 5);
        const auto second = play(c.scene, c.frames, 11, c.store);
        for (const char* part : {"player", "monsters", "autoplay", "transforms", "screens", "objects", "log"}) {
            EXPECT_EQ(first[part], second[part]) << part;
        }
    }
}

TEST_F(AutoplayRun, AMutedGameLeavesTheSoundOnForWhatRunsNext) {
    play("Valley", 60, 3);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    EXPECT_FALSE(AudioListener::pause());
}

TEST_F(AutoplayRun, ARunPlaysTheSameAfterAnotherInTheSameProcess) {
    // The bot ends a run with a finger on the joystick; the next run must not start with the
    // stick still deflected (the tests play one run after another in one process).
    const auto first = play("Highlands", 300, 7);
    const auto second = play("Highlands", 300, 7);
    for (const char* part : {"player", "monsters", "autoplay"}) {
        EXPECT_EQ(first[part], second[part]) << part;
    }
}

}  // namespace
}  // namespace ew
