// Making a terrain's heights: the noise alone, and with a river carved into it
// (the Valley's size and resolution, a course of 27 points down its length).

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/render/Terrain.h"

namespace ew::bench {
namespace {

void BM_TerrainHeights(benchmark::State& state) {
    World world;
    GameObject* o = world.CreateGameObject("Ground");
    o->SetActive(false);
    Terrain* t = o->AddComponent<Terrain>();
    t->seed = 11;
    t->size = 1000;
    t->resolution = 257;
    t->shape = TerrainShape::Lake;
    t->lakeRadius = 0.12f;
    t->shoreShelf = 4;
    if (state.range(0) != 0) {
        for (int i = 0; i < 27; ++i) {
            const float f = static_cast<float>(i) / 26;
            t->river.push_back({{500 + 30 * std::sin(f * 9), 60 + 330 * f}, 7 + 6 * f});
        }
    }
    for (auto _ : state) {
        Heightmap map = t->generateHeightmap();
        benchmark::DoNotOptimize(map.heights.data());
    }
    state.SetLabel(state.range(0) != 0 ? "with a river" : "no river");
}
BENCHMARK(BM_TerrainHeights)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ew::bench
