// The HUD's monster health bars over 500 hurt monsters in front of the camera: the cost
// of a frame with and without the bars, the heap allocations of a steady frame and the
// UI's draw commands (all bars are one graphic, so one batch).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "combat/HealthBar.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "ui/HealthBars.h"

namespace ew::bench {
namespace {

constexpr int kMonsters = 500;
constexpr float kFrame = 1.0f / 60;

void BM_HealthBarsFrame500Monsters(benchmark::State& state) {
    Screen::setSize(1280, 720);
    World world;
    Random rng(9);
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 12, -30});
    cam->transform().LookAt({0, 0, 10});
    cam->AddComponent<Camera>();
    std::vector<GameObject*> monsters;
    for (int i = 0; i < kMonsters; ++i) {
        GameObject* m = world.CreateGameObject("Wolf");
        m->transform().setPosition({rng.Range(-25.0f, 25.0f), 0, rng.Range(-5.0f, 25.0f)});
        GameObject* hp = world.CreateGameObject("HP", &m->transform());
        hp->transform().setLocalPosition({0, 1.9f, 0});
        hp->transform().setLocalScale({rng.Range(1.0f, 9.0f), 1, 1});
        hp->AddComponent<HealthBar>();
        monsters.push_back(m);
    }
    GameObject* hud = world.CreateGameObject("UI");
    hud->AddComponent<ui::Canvas>();
    if (state.range(0) != 0) {
        GameObject* o = world.CreateGameObject("Health Bars", &hud->transform());
        auto* rt = o->AddComponent<ui::RectTransform>();
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({1, 1});
        rt->setSizeDelta({0, 0});
        o->AddComponent<HealthBars>();
    }
    for (int f = 0; f < 60; ++f) world.Tick(kFrame);  // every buffer has its size

    std::uint64_t allocs = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // A few monsters move and the camera sways, so every bar is placed afresh.
        GameObject* m = monsters[static_cast<std::size_t>(frames % kMonsters)];
        m->transform().setPosition({rng.Range(-25.0f, 25.0f), 0, rng.Range(-5.0f, 25.0f)});
        cam->transform().setPosition({std::sin(static_cast<float>(frames) * 0.01f) * 3, 12, -30});
        const std::uint64_t before = allocationCount();
        world.Tick(kFrame);
        allocs += allocationCount() - before;
        ++frames;
    }
    const UiDrawList& list = world.service<ui::UiSystem>().drawList();
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_HealthBarsFrame500Monsters)->ArgName("bars")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ew::bench
