// The content loader (platform/core/Content with app/ContentLoader): the input is read as a
// scene file and as one more template among the game's, through the same calls the game makes,
// into a world that holds the game's project, clips, sounds and templates from content/. What it
// builds is created and plays a few headless frames. A ContentError is the answer to bad
// content; anything else is a fault.
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzTarget.h"
#include "app/ContentLoader.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "input/CrossInput.h"
#include "platform/core/Content.h"
#include "platform/core/ContentError.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/QualitySettings.h"
#include "platform/services/Analytics.h"
#include "platform/services/Prefs.h"
#include "ui/GameGUI.h"

namespace ew::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 3;

struct Setup {
    TempFolder temp{"scene"};
    const fs::path gameContent = EW_SOURCE_CONTENT_DIR;
    fs::path withInput;  // the game's content, with the input as one more template
    fs::path inputTemplate;
    fs::path inputScene;

    Setup() {
        log::setSink([](LogLevel, std::string_view) {});
        // The scenes' progress goes to a store of our own, never the player's.
        Prefs::open(temp.path() / "prefs.json");
        Analytics::setFile(temp.path() / "analytics.jsonl");
        {
            World world;
            Content content(gameContent);
            loadGameContent(content, world);
        }
        withInput = temp.path() / "content";
        fs::create_directories(withInput / "templates");
        for (const auto& e : fs::directory_iterator(gameContent)) {
            if (e.path().filename() != "templates") fs::create_symlink(e.path(), withInput / e.path().filename());
        }
        for (const auto& e : fs::directory_iterator(gameContent / "templates")) {
            fs::create_symlink(e.path(), withInput / "templates" / e.path().filename());
        }
        inputTemplate = withInput / "templates" / "zz-input.json";
        inputScene = temp.path() / "input.json";
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// What one scene may leave in the game's registries and store for the next.
void forgetTheScene() {
    GameGUI::Clear();
    CrossInput::Clear();
    BasicPlayerController::pl = nullptr;
    Player::kills = 0;
    Prefs::global().DeleteAll();
    QualitySettings::SetQualityLevel(2);
}

void play(World& world) {
    for (int i = 0; i < kFrames; ++i) world.Tick(1.0f / 60);
    world.ApplicationQuit();
}

void asScene(std::string_view bytes) {
    Setup& s = setup();
    writeFile(s.inputScene, bytes);
    Random::InitState(1);
    World world;
    world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
    Content content(s.gameContent);
    content.loadTemplates(world);
    world.setSceneBuilder([&content](World& w, int index) { content.buildScene(w, index); });
    try {
        content.buildSceneFile(world, s.inputScene);
    } catch (const ContentError& e) {
        if (e.file().empty()) finding(std::string("a content error that names no file: ") + e.what());
        // Nothing of a broken scene stays.
        if (!world.objects().empty()) finding(std::string("a refused scene left objects behind: ") + e.what());
        return;
    }
    world.sceneLoaded(-1);
    play(world);
}

void asTemplate(std::string_view bytes) {
    Setup& s = setup();
    writeFile(s.inputTemplate, bytes);
    Random::InitState(1);
    World world;
    world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
    Content content(s.withInput);
    try {
        content.loadTemplates(world);
    } catch (const ContentError& e) {
        if (e.file().empty()) finding(std::string("a content error that names no file: ") + e.what());
        return;
    }
    // The loader took it, so it is a JSON object; its name is the template's.
    const auto j = nlohmann::json::parse(bytes);
    const std::string name = j.value("name", std::string("GameObject"));
    GameObject* t = world.findTemplate(name);
    if (!t) finding("a template the loader took is not in the world: " + name);
    world.setSceneBuilder([&content](World& w, int index) { content.buildScene(w, index); });
    world.Instantiate(*t);
    play(world);
}

}  // namespace

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);
    asScene(bytes);
    forgetTheScene();
    asTemplate(bytes);
    forgetTheScene();
    return 0;
}

}  // namespace ew::fuzz
