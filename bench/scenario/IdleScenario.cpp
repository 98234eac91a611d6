// idle N: N objects whose per-frame step does almost nothing; the engine's own frame cost.

#include <chrono>
#include <cstdio>
#include <string>

#include "Scenario.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ew::bench {

// Measures what a frame costs the engine when the components do next to nothing. idle() gives each
// of N objects one counting component, runs 120 frames that are not timed, then times 600 ticks by
// wall clock. After each of these it also reads the Update phase's share from the world, and it
// prints both as averages per frame.
class IdleScenarioStep : public Component {
    EW_COMPONENT(IdleScenarioStep, Component)
public:
    int frames = 0;
    void Update() override { ++frames; }
};
EW_REGISTER_COMPONENT(IdleScenarioStep)

namespace {

int idle(const std::vector<std::string>& args) {
    const int count = args.empty() ? 10000 : std::stoi(args[0]);
    World world;
    for (int i = 0; i < count; ++i) world.CreateGameObject("idle")->AddComponent<IdleScenarioStep>();
    for (int i = 0; i < 120; ++i) world.Tick(1.0f / 60);
    double update = 0, total = 0;
    constexpr int kFrames = 600;
    for (int i = 0; i < kFrames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        world.Tick(1.0f / 60);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        update += world.phaseSeconds()[static_cast<std::size_t>(Phase::Update)];
    }
    // Both sums are in seconds: 1.2 s over the 600 frames prints as 2 ms.
    std::printf("idle N=%d frame_ms=%.4f update_ms=%.4f\n", count, total * 1000 / kFrames,
                update * 1000 / kFrames);
    return 0;
}

const bool registered = registerScenario("idle", "[N=10000]", idle);

}  // namespace
}  // namespace ew::bench
