// The engine's own cost per frame: the update phase over many components,
// allocations in steady state, and memory while templates are instantiated and
// destroyed every frame.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "AllocationCounter.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Register.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace ew::bench {

/// A component whose per-frame step does nothing: what is left is the engine.
class IdleStep : public Component {
    EW_COMPONENT(IdleStep, Component)
public:
    void Update() override { benchmark::ClobberMemory(); }
};
EW_REGISTER_COMPONENT(IdleStep)

/// Waits in a timed sequence forever, one second at a time.
class Waiter : public Component {
    EW_COMPONENT(Waiter, Component)
public:
    void Start() override { StartCoroutine(loop()); }
    Routine loop() {
        for (;;) co_await WaitForSeconds{1.0f};
    }
};
EW_REGISTER_COMPONENT(Waiter)

namespace {

constexpr float kDt = 1.0f / 60;

void buildIdleScene(World& world, int count) {
    for (int i = 0; i < count; ++i) world.CreateGameObject("idle")->AddComponent<IdleStep>();
}

// The per-frame cost of the update phase with 10,000 idle components.
void BM_UpdatePhase(benchmark::State& state) {
    World world;
    buildIdleScene(world, static_cast<int>(state.range(0)));
    for (int i = 0; i < 10; ++i) world.Tick(kDt);
    double updateSeconds = 0;
    for (auto _ : state) {
        world.Tick(kDt);
        updateSeconds += world.phaseSeconds()[static_cast<std::size_t>(Phase::Update)];
    }
    state.counters["update_ms"] = benchmark::Counter(updateSeconds * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_UpdatePhase)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Heap allocations per frame once the scene has settled: the target is none.
void allocationsPerFrame(benchmark::State& state, void (*build)(World&)) {
    World world;
    build(world);
    for (int i = 0; i < 120; ++i) world.Tick(kDt);  // past every first-frame step and first waits
    std::uint64_t before = allocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        world.Tick(kDt);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(frames);
}

void BM_AllocationsIdleScene(benchmark::State& state) {
    allocationsPerFrame(state, [](World& w) { buildIdleScene(w, 10000); });
}
BENCHMARK(BM_AllocationsIdleScene)->Unit(benchmark::kMicrosecond);

void BM_AllocationsWaitingSequences(benchmark::State& state) {
    allocationsPerFrame(state, [](World& w) {
        for (int i = 0; i < 1000; ++i) w.CreateGameObject("waiter")->AddComponent<Waiter>();
    });
}
BENCHMARK(BM_AllocationsWaitingSequences)->Unit(benchmark::kMicrosecond);

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

constexpr int kChurnFrames = 600;

// 1,000 copies of a 10-object template made and destroyed every frame for 600
// frames: resident memory after the first frames must not grow.
void BM_InstantiateDestroyChurn(benchmark::State& state) {
    for (auto _ : state) {
        World world;
        GameObject* templ = world.CreateTemplate("Cluster");
        templ->AddComponent<IdleStep>();
        for (int i = 0; i < 9; ++i) world.CreateTemplateChild(*templ, "part")->AddComponent<IdleStep>();
        std::vector<GameObject*> live;
        live.reserve(1000);
        double afterWarmup = 0, peak = 0;
        for (int frame = 0; frame < kChurnFrames; ++frame) {
            for (GameObject* o : live) world.Destroy(o);
            live.clear();
            for (int i = 0; i < 1000; ++i) live.push_back(world.Instantiate(*templ));
            world.Tick(kDt);
            if (frame == 30) afterWarmup = residentMb();
            if (frame > 30) peak = std::max(peak, residentMb());
        }
        state.counters["rss_after_warmup_mb"] = afterWarmup;
        state.counters["rss_growth_mb"] = peak - afterWarmup;
        state.counters["live_handles"] = static_cast<double>(HandleTable::liveCount());
    }
}
BENCHMARK(BM_InstantiateDestroyChurn)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ew::bench
