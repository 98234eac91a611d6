// One-off sounds: a frame in which K footsteps and strikes start (AssetManager::PlayClip, as the
// animation events and the monsters play them), mixed by the loopback output. Counters: the heap
// allocations of ours per frame once the sound pool has grown, and the sound objects it holds.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "assets/AssetManager.h"
#include "assets/SoundPool.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"

namespace ew::bench {
namespace {

constexpr float kFrame = 1.0f / 60;

AudioClipPtr step() {
    constexpr int kRate = 22050;
    std::vector<std::int16_t> pcm(kRate / 4);  // a quarter second
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<float>(i) * 0.12f));
    }
    return AudioClip::Create("step", 1, kRate, std::move(pcm));
}

void BM_OneShotSoundsFrame(benchmark::State& state) {
    World world;
    world.service<AudioSystem>();
    const AudioClipPtr clip = step();
    Random rng(3);
    const int perFrame = static_cast<int>(state.range(0));
    auto frame = [&](std::int64_t n) {
        for (int k = 0; k < perFrame; ++k) {
            const float pitch = (n + k) % 3 == 0 ? -1.0f : 1.0f;
            AssetManager::PlayClip(clip, {rng.Range(-20.0f, 20.0f), 0, rng.Range(-20.0f, 20.0f)},
                                   pitch);
        }
        world.Tick(kFrame);
    };
    for (int f = 0; f < 120; ++f) frame(f);  // the pool and the mix buffers have their sizes

    std::uint64_t allocs = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocationCount();
        frame(frames);
        allocs += allocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["sound_objects"] = static_cast<double>(world.service<SoundPool>().size());
}
// 1 and 2 a frame stay under the pool's cap (a quarter second each); 8 a frame reach it, so
// every new sound takes over the oldest.
BENCHMARK(BM_OneShotSoundsFrame)->ArgName("sounds")->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ew::bench
