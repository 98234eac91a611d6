// sceneswitch [N]: the switch between the Menu and the Valley, N times each way (default 10),
// headless without drawing, as the game does it: a load asked for in one frame happens at that
// frame's end. Figures are the wall time of the frame that switches (the old scene goes, the new
// one is built and created) and of the frame after it (the new scene's first frames):
//   sceneswitch switches=… to_valley_median_ms=… to_valley_max_ms=… to_menu_median_ms=…
//   to_menu_max_ms=… first_frame_max_ms=…

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Scenario.h"
#include "app/ContentLoader.h"
#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/services/Prefs.h"

namespace ew::bench {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kSettleFrames = 30;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double maxOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

int sceneSwitch(const std::vector<std::string>& args) {
    const int switches = args.empty() ? 10 : std::max(1, std::stoi(args[0]));
    log::setQuiet(true);
    const auto prefs =
        std::filesystem::temp_directory_path() / ("ew-switch-bench-" + std::to_string(::getpid()));
    Prefs::open(prefs / "prefs.json");
    Prefs::global().DeleteAll();

    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    loadGameContent(content, world);
    world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
    world.setSceneBuilder([&](World& w, int index) { content.buildScene(w, index); });
    Random::InitState(1);
    const int menu = ProjectSettings::current().sceneIndex("Menu");
    const int valley = ProjectSettings::current().sceneIndex("Valley");
    world.LoadSceneNow(menu);

    using clock = std::chrono::steady_clock;
    auto timedTick = [&] {
        const auto t0 = clock::now();
        world.Tick(kFrame);
        return std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    };
    std::vector<double> toValley, toMenu, firstFrames;
    for (int i = 0; i < kSettleFrames; ++i) world.Tick(kFrame);
    for (int n = 0; n < switches; ++n) {
        for (const int target : {valley, menu}) {
            world.LoadScene(target);
            (target == valley ? toValley : toMenu).push_back(timedTick());
            firstFrames.push_back(timedTick());
            for (int i = 0; i < kSettleFrames; ++i) world.Tick(kFrame);
        }
    }
    std::printf(
        "sceneswitch switches=%d to_valley_median_ms=%.1f to_valley_max_ms=%.1f "
        "to_menu_median_ms=%.1f to_menu_max_ms=%.1f first_frame_max_ms=%.1f\n",
        switches, median(toValley), maxOf(toValley), median(toMenu), maxOf(toMenu),
        maxOf(firstFrames));
    world.LoadSceneNow(menu);
    Prefs::global().DeleteAll();
    std::error_code ec;
    std::filesystem::remove_all(prefs, ec);
    return 0;
}

const bool registered = registerScenario("sceneswitch", "[N]: Menu <-> Valley, N times each way", sceneSwitch);

}  // namespace
}  // namespace ew::bench
