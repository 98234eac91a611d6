#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"
#include "platform/services/Advertising.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"

namespace ew::test {

/// A world whose build list has `sceneCount` scenes, each built by `build`,
/// with the loads it made recorded, the log captured and the advert service
/// fresh. Project settings, time scale and quality are put back afterwards.
class FlowWorld {
  public:
    static constexpr float kFrame = 1.0f / 60;
    static constexpr const char* kPublisherId = "0123456789abcdef0123456789abcdef";

    explicit FlowWorld(int sceneCount = 10) : saved_(ProjectSettings::current()) {
        auto& s = ProjectSettings::current();
        s.scenes.clear();
        for (int i = 0; i < sceneCount; ++i)
            s.scenes.push_back({"Scene" + std::to_string(i), "scene" + std::to_string(i) + ".json"});
        s.services = {{"publisherId", kPublisherId}, {"packageIdentifier", "com.emberwing.game"}};
        Advertising::Reset();
        log::setSink([this](LogLevel level, std::string_view line) {
            lines.push_back(std::string(line));
            if (level == LogLevel::Error) errors.push_back(std::string(line));
        });
        world.setSceneBuilder([this](World& w, int index) {
            loads.push_back(index);
            if (build) build(w, index);
        });
    }
    ~FlowWorld() {
        log::setSink(nullptr);
        Advertising::Reset();
        GameGUI::Clear();
        Time::setTimeScale(1);
        QualitySettings::reset();
        ProjectSettings::current() = saved_;
    }
    FlowWorld(const FlowWorld&) = delete;
    FlowWorld& operator=(const FlowWorld&) = delete;

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kFrame);
    }
    /// Frames until `seconds` of real time have passed.
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }
    int count(std::string_view line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line ? 1 : 0;
        return n;
    }

    World world;
    std::function<void(World&, int)> build;
    std::vector<int> loads;
    std::vector<std::string> lines, errors;

  private:
    ProjectSettings saved_;
};

}  // namespace ew::test
