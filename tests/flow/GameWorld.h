#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "TempStore.h"
#include "app/ContentLoader.h"
#include "creatures/BasicPlayerController.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "ui/GameGUI.h"

namespace ew::test {

/// The game's content and a world that builds its scenes as the game does, headless, seeded,
/// over a fresh preference store; every warning and error logged meanwhile is kept in
/// `problems`. A test fixture inherits it and loads the scene it plays.
class GameWorld {
  public:
    GameWorld() {
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) problems.emplace_back(text);
        });
        loadGameContent(content, world);
        world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
        world.setSceneBuilder([this](World& w, int index) { content.buildScene(w, index); });
        Random::InitState(1);
    }
    ~GameWorld() {
        GameGUI::Clear();
        BasicPlayerController::pl = nullptr;
        log::setSink(nullptr);
    }
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    /// Builds the scene of the build list named `scene`.
    void load(std::string_view scene) {
        world.LoadSceneNow(ProjectSettings::current().sceneIndex(scene));
    }
    /// Runs `s` seconds of 60 frames each.
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) world.Tick(1.0f / 60);
    }

    TempStore store;
    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    std::vector<std::string> problems;
};

}  // namespace ew::test
