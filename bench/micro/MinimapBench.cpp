// The radar over 200 moving creatures: the cost of one frame (the map, 24 dots and
// the heading marker moved; the once-a-second scan falls on every 60th frame) and the
// heap allocations of those frames once the pool and the scan's lists have their size.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/Minimap.h"

namespace ew::bench {
namespace {

constexpr int kEnemyLayer = 11;
constexpr int kCreatures = 200;
constexpr int kDots = 24;
constexpr float kFrame = 1.0f / 60;

GameObject* box(World& world, const std::string& name, GameObject* parent, Vec2 size) {
    GameObject* o = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    auto* rt = o->AddComponent<ui::RectTransform>();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setSizeDelta(size);
    o->AddComponent<ui::Image>();
    return o;
}

void BM_MinimapFrame200Creatures(benchmark::State& state) {
    ProjectSettings::current().layers[kEnemyLayer] = "Enemy";
    Screen::setSize(1280, 720);
    World world;
    Random rng(5);
    std::vector<GameObject*> creatures;
    for (int i = 0; i < kCreatures; ++i) {
        GameObject* o = world.CreateGameObject("Creature");
        o->setLayer(kEnemyLayer);
        o->transform().setPosition({rng.Range(-250.0f, 250.0f), 0, rng.Range(-250.0f, 250.0f)});
        o->AddComponent<BoxCollider>();
        creatures.push_back(o);
    }
    GameObject* hero = world.CreateGameObject("Hero");
    GameObject* canvas = world.CreateGameObject("UI");
    canvas->AddComponent<ui::Canvas>();
    GameObject* frame = box(world, "Frame", canvas, {188, 188});
    GameObject* map = box(world, "Map", frame, {300, 300});
    for (int i = 0; i < kDots; ++i) box(world, "Dot", map, {12, 12});
    GameObject* heading = box(world, "Heading", frame, {26, 26});
    // Without the radar the same world measures what the frame costs around it.
    const bool withRadar = state.range(0) != 0;
    Minimap* radar = withRadar ? map->AddComponent<Minimap>() : nullptr;
    if (radar) {
        radar->targ = hero;
        radar->pldot = heading;
        radar->scale = 0.3f;
        radar->layers = {"Enemy"};
    }
    for (int f = 0; f < 120; ++f) world.Tick(kFrame);  // two scans: every list has its size

    std::uint64_t allocs = 0;
    std::int64_t frames = 0;
    float t = 0;
    for (auto _ : state) {
        // The hero walks and turns; a few creatures move each frame.
        t += kFrame;
        hero->transform().setPosition({std::sin(t) * 40, 0, std::cos(t) * 40});
        hero->transform().setEulerAngles({0, t * 30, 0});
        creatures[static_cast<std::size_t>(frames % kCreatures)]->transform().setPosition(
            {rng.Range(-250.0f, 250.0f), 0, rng.Range(-250.0f, 250.0f)});
        const std::uint64_t before = allocationCount();
        world.Tick(kFrame);
        allocs += allocationCount() - before;
        ++frames;
    }
    const double found = radar ? static_cast<double>(radar->found()) : 0;
    state.counters["found"] = found;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_MinimapFrame200Creatures)->ArgName("radar")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ew::bench
