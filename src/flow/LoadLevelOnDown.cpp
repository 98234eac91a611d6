#include "flow/LoadLevelOnDown.h"

#include <algorithm>
#include <memory>
#include <string>

#include "flow/AdConroller.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"

namespace ew {

EW_REGISTER_COMPONENT(LoadLevelOnDown)

namespace {

// The load under way: one at a time, since the first one replaces the scene.
struct LoadState {
    World* world = nullptr;  // none: no load under way
    double startedAt = 0;
    float delay = 0;
};
LoadState loadState;

double realNow() { return Time::realtimeSinceStartup(); }

// Values, not the button: the sequence outlives the widget's screen.
Routine loadSequence(World& world, int level, float delay) {
    co_await WaitForEndOfFrame{};
    loadState = {&world, realNow(), delay};
    if (delay != 0) {
        NavigationManager::SetActive("Loading", true);
        co_await WaitForSecondsRealtime{delay};
    }
    loadState.delay = 0;  // full: the scene goes at the end of this frame
    GameGUI::Clear();
    if (level == LoadLevelOnDown::kReload) level = world.sceneIndex();
    const auto count = static_cast<int>(ProjectSettings::current().scenes.size());
    if (level < 0 || (count > 0 && level >= count)) {
        // Loading past the build list would end the game; the player stays where they are.
        loadState = {};
        log::error("LoadLevelOnDown: no scene with build index " + std::to_string(level) +
                   " (the build list has " + std::to_string(count) + ")");
        co_return;
    }
    // The bar empties once the new scene (or the same one, reloaded) is in.
    auto id = std::make_shared<Event<int>::Id>();
    *id = world.sceneLoaded.add(Callback<void(int)>([&world, id](int) {
        loadState = {};
        world.sceneLoaded.remove(*id);
    }));
    world.LoadScene(level);
}

}  // namespace

float LoadLevelOnDown::progress() {
    const LoadState& s = loadState;
    if (!s.world || s.world != World::currentOrNull()) return 0;
    if (s.delay <= 0) return 1;
    // Most of the bar over the wait; the rest when the scene actually goes.
    constexpr float kDuringWait = 0.9f;
    const auto done = static_cast<float>((realNow() - s.startedAt) / s.delay);
    return kDuringWait * std::clamp(done, 0.0f, 1.0f);
}

void LoadLevelOnDown::Start() {
    if (scene.empty()) return;
    if (ProjectSettings::current().sceneIndex(scene) < 0) {
        log::info("LoadLevelOnDown on \"" + gameObject().name + "\": no scene \"" + scene +
                  "\" in this build; the button is hidden");
        gameObject().SetActive(false);
    }
}

void LoadLevelOnDown::Click() {
    log::info("loading");
    if (loadad) AdConroller::LevelLoad();
    if (loading_) return;
    World& w = world();
    if (!scene.empty()) {
        const int index = ProjectSettings::current().sceneIndex(scene);
        if (index < 0) return;  // hidden at creation; a click from code does nothing
        level = index;
    }
    if (nextlevel) level = w.sceneIndex() + 1;
    if (levelbutton) level += transform().GetSiblingIndex();
    if (additive) level += w.sceneIndex();

    GameObject& root = transform().root()->gameObject();
    Component* runner = root.components().empty() ? nullptr : root.components().front().get();
    if (!runner) {
        // A bare root cannot run the sequence; the button itself does, and must stay shown.
        log::warning("LoadLevelOnDown on \"" + gameObject().name + "\": the root \"" + root.name +
                     "\" has no component to run the load; the button runs it");
        runner = this;
    }
    runner->StartCoroutine(loadSequence(w, level, delay));
    loading_ = true;
}

}  // namespace ew
