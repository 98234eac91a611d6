// A fire breath among 1,000 creatures: the cost of one whole breath (a second
// of 60 frames, the breath made at the start and removed at the end), the box
// queries it made and the heap allocations of its frames after the first.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "AllocationCounter.h"
#include "combat/Hitable.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "skills/SkillFire.h"

namespace ew::bench {
namespace {

constexpr int kEnemyLayer = 11;
constexpr float kFrame = 1.0f / 60;

void BM_FireBreathAmongThousand(benchmark::State& state) {
    ProjectSettings::current().layers[kEnemyLayer] = "Enemy";
    World world;
    Random rng(3);
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = world.CreateGameObject("Creature");
        o->setLayer(kEnemyLayer);
        o->transform().setPosition({rng.Range(-100.0f, 100.0f), 0, rng.Range(-100.0f, 100.0f)});
        o->AddComponent<BoxCollider>();
        o->AddComponent<Hitable>()->HP = 1e9f;
    }
    GameObject* templ = world.CreateGameObject("Breath");
    templ->AddComponent<SkillFire>()->multipler = 5;
    templ->SetActive(false);
    world.Tick(kFrame);

    std::int64_t ticks = 0;
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        GameObject* breath = world.Instantiate(*templ);
        auto* fire = breath->GetComponent<SkillFire>();
        fire->layermask = 1 << kEnemyLayer;
        breath->SetActive(true);
        world.Tick(kFrame);
        const std::uint64_t before = allocationCount();
        for (int f = 1; f < 60; ++f) world.Tick(kFrame);
        allocs += allocationCount() - before;
        ticks += fire->ticks();
        world.Destroy(breath);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["queries_per_breath"] = static_cast<double>(ticks) / n;
    state.counters["allocs_per_breath"] = static_cast<double>(allocs) / n;
}
BENCHMARK(BM_FireBreathAmongThousand)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ew::bench
