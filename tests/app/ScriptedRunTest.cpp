/*
 * Runs the whole game through runGame with a small scene, a script and output paths inside a
 * temporary folder, then judges it from outside: by exit status, stderr, the screenshot, the JSON
 * report and the files left behind. The fixture builds that folder and a good set of options, and
 * the tests spoil one thing at a time. A good run returns 0; a fault in the inputs must return 2
 * before anything is played or saved. A last, separate test checks how the sound output is chosen.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "platform/core/Component.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Reflection.h"
#include "platform/core/Register.h"

namespace ew {

/// Counts the frames in which the game saw W held: proof that scripted keys reach game code.
class KeyProbe : public Component {
    EW_COMPONENT(KeyProbe, Component)
  public:
    // Static because the scene creates the probe inside runGame, where a test has no pointer to
    // it. The count carries over between runs, so SetUp zeroes it.
    static inline int framesHeld = 0;
    void Update() override { framesHeld += HardwareInput::GetKey("W") ? 1 : 0; }
};
// Lets scene.json create the probe by its type name, "KeyProbe".
EW_REGISTER_COMPONENT(KeyProbe)

namespace {

namespace fs = std::filesystem;

struct ScriptedRun : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        // Tests in one process share the path, which is why TearDown removes it.
        dir = fs::temp_directory_path() / ("ew_scripted_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The box lies straight ahead of the camera, so its red fills the middle of the picture,
        // where the screenshot test samples a pixel.
        write("scene.json", R"({"objects": [
            {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "Sun", "rotation": [20, 0, 0], "components": [{"type": "Light"}]},
            {"name": "Probe", "components": [{"type": "KeyProbe"}]},
            {"name": "Box", "position": [0, 0, 8],
             "components": [{"type": "MeshRenderer", "size": [2, 2, 2], "color": "#D02818"}]}
        ]})");
        KeyProbe::framesHeld = 0;
        HardwareInput::Reset();
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        fs::remove_all(dir, ec);
        HardwareInput::Reset();
    }
    // Replaces an existing file of that name and returns the full path, ready to be put into an
    // option.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // Also writes the script to disk: a second call in the same test overwrites script.txt, so
    // earlier Options then point at the new text.
    Options options(const std::string& script) {
        Options o;
        o.headless = true;
        o.scene = (dir / "scene.json").string();
        o.script = write("script.txt", script);
        o.prefs = (dir / "prefs.json").string();
        o.report = (dir / "report.json").string();
        o.width = 200;
        o.height = 150;
        return o;
    }
};

TEST_F(ScriptedRun, PressesAKeyAndTakesAScreenshot) {
    const std::string shot = (dir / "shot.png").string();
    const Options o = options(
        "at 0.1 key W down\n"
        "at 0.2 key W up\n"
        "at 0.25 screenshot " +
        shot +
        "\n"
        "at 0.3 quit\n");
    ASSERT_EQ(runGame(o), 0);
    // W is down from 0.1 s to 0.2 s: six frames of 1/60 s.
    EXPECT_EQ(KeyProbe::framesHeld, 6);

    int w = 0, h = 0, n = 0;
    // The final 3 forces three bytes per pixel whatever the file holds, and the offset below
    // relies on that.
    unsigned char* png = stbi_load(shot.c_str(), &w, &h, &n, 3);
    ASSERT_NE(png, nullptr) << "no screenshot at " << shot;
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    // Row 75, column 100 of a 200 by 150 picture: (75 * 200 + 100) * 3 = byte 45300.
    const unsigned char* centre = png + (75 * 200 + 100) * 3;
    // The box colour is 208, 40, 24 before lighting, so the bounds are loose: clearly red, with
    // little green.
    EXPECT_GT(centre[0], 150);
    EXPECT_LT(centre[1], 90);
    stbi_image_free(png);

    std::ifstream in(o.report);
    const auto report = nlohmann::json::parse(in);
    // Eighteen frames of 1/60 s pass before 0.3 s, and the frame that handles the quit is counted
    // as well.
    EXPECT_EQ(report["frames"], 19) << "quit at 0.3 s";
    EXPECT_GT(report["render"]["drawCalls"].get<int>(), 0);
    EXPECT_GT(report["render"]["triangles"].get<int>(), 0);
    EXPECT_EQ(report["log"]["errors"], 0);
}

TEST_F(ScriptedRun, ABadScriptLineStopsTheRunWithStatusTwo) {
    Options o = options("at 0.1 key W down\nat 0.2 kick ball\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(runGame(o), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script.txt:2: unknown action \"kick\""), std::string::npos) << err;
    // The first line of the script is valid, so a missing report shows that the whole script is
    // checked before the first frame.
    EXPECT_FALSE(fs::exists(o.report)) << "nothing ran";
}

TEST_F(ScriptedRun, APreferencePathThatIsNotAStoreStopsTheRunWithStatusTwo) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* problem;
    };
    // The description doubles as the file name given to --prefs, and `make` puts the unsuitable
    // thing at that path.
    const std::vector<Case> cases = {
        {"a folder",
         [](const fs::path& at) {
             fs::create_directory(at);
             std::ofstream(at / "keep.txt") << "mine";
         },
         "is a folder"},
        {"somebody else's file", [](const fs::path& at) { std::ofstream(at) << "# notes\n"; },
         "is not a preference file"},
    };
    // Every name under the test's folder with its size: what a move or a write would change.
    const auto listing = [this] {
        std::vector<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            out.push_back(entry.path().string() + " " +
                          (entry.is_regular_file() ? std::to_string(entry.file_size()) : "dir"));
        }
        // Directory iteration has no fixed order, so the list is sorted to make two snapshots
        // comparable.
        std::sort(out.begin(), out.end());
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Options o = options("at 0.1 quit\n");
        o.prefs = (dir / c.what).string();
        c.make(o.prefs);
        // Taken after the script and the unsuitable path exist, so any difference later comes from
        // runGame alone.
        const std::vector<std::string> before = listing();
        testing::internal::CaptureStderr();
        EXPECT_EQ(runGame(o), 2);
        const std::string err = testing::internal::GetCapturedStderr();
        // The command line's own check may find a folder first; either way the
        // one message names the path and the fault.
        EXPECT_EQ(err.rfind("emberwing: ", 0), 0u) << err;
        EXPECT_NE(err.find(o.prefs + ": " + c.problem), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one message: " << err;
        EXPECT_EQ(listing(), before) << "nothing moved, made or written, and no report";
    }
}

TEST_F(ScriptedRun, AFaultInTheFilesStopsTheRunBeforeItStarts) {
    // `set` spoils otherwise good options. `message` is how stderr must begin; an empty one means
    // the run must succeed.
    struct Case {
        std::function<void(Options&)> set;
        std::string message;
    };
    const std::string folder = dir.string();
    const std::string missing = (dir / "no" / "shot.png").string();
    // Messages ending in "the folder " are cut short on purpose, since only the beginning is
    // compared. The long scene number is all digits, so it is taken as a build index, though it is
    // too large for a 64-bit integer.
    const std::vector<Case> cases = {
        {[&](Options& o) { o.report = (dir / "no" / "report.json").string(); },
         "emberwing: --report " + (dir / "no" / "report.json").string() + ": the folder "},
        {[&](Options& o) { o.script = folder; },
         "emberwing: --script " + folder + ": is a folder, not a file"},
        {[&](Options& o) { o.script = write("script.txt", "at 0.1 screenshot " + missing + "\n"); },
         "emberwing: " + (dir / "script.txt").string() + ":1: screenshot " + missing +
             ": the folder "},
        {[&](Options& o) { o.scene = "99999999999999999999"; },
         "emberwing: --scene 99999999999999999999: no scene with that build index"},
        {[&](Options& o) { o.scene = folder; },
         "emberwing: --scene " + folder + ": is a folder, not a scene file"},
        {[](Options& o) { o.quality = 5; }, ""},  // the same run with good options goes through
    };
    for (const Case& c : cases) {
        // Writes a good script.txt again, undoing the case that replaced it with a screenshot into
        // a folder that does not exist.
        Options o = options("at 0.05 quit\n");
        c.set(o);
        std::error_code ec;
        // Without this, a store left by an earlier run would make the check that nothing was saved
        // fail for the wrong reason.
        fs::remove(o.prefs, ec);
        testing::internal::CaptureStderr();
        const int status = runGame(o);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.message.empty()) {
            EXPECT_EQ(status, 0) << err;
            continue;
        }
        EXPECT_EQ(status, 2) << err;
        EXPECT_EQ(err.rfind(c.message, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one message: " << err;
        EXPECT_FALSE(fs::exists(o.prefs)) << "nothing ran, nothing was saved: " << err;
    }
}

TEST(Game, OnlyAWindowWithSoundOpensTheSoundDevice) {
    struct Case {
        bool headless, mute;
        AudioOutput output;
    };
    // All four combinations: either flag alone is enough to keep the sound device closed.
    const Case cases[] = {{false, false, AudioOutput::Device},
                          {false, true, AudioOutput::Loopback},
                          {true, false, AudioOutput::Loopback},
                          {true, true, AudioOutput::Loopback}};
    for (const Case& c : cases) {
        Options o;
        o.headless = c.headless;
        o.mute = c.mute;
        EXPECT_EQ(soundOutput(o), c.output) << "headless " << c.headless << ", mute " << c.mute;
    }
}

}  // namespace
}  // namespace ew
