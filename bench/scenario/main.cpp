// emberwing-bench: scenario benchmarks run headless, one line of figures per run.
//   emberwing-bench idle N      N objects with an idle per-frame step

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ew::bench {

class IdleScenarioStep : public Component {
    EW_COMPONENT(IdleScenarioStep, Component)
public:
    int frames = 0;
    void Update() override { ++frames; }
};
EW_REGISTER_COMPONENT(IdleScenarioStep)

namespace {

int idle(int count) {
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
    std::printf("idle N=%d frame_ms=%.4f update_ms=%.4f\n", count, total * 1000 / kFrames,
                update * 1000 / kFrames);
    return 0;
}

}  // namespace
}  // namespace ew::bench

int main(int argc, char** argv) {
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "idle") return ew::bench::idle(argc > 2 ? std::atoi(argv[2]) : 10000);
    std::fprintf(stderr, "usage: emberwing-bench idle [N]\n");
    return 2;
}
