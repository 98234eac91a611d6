// valley [N]: the Valley scene headless, the player's character standing at its start point.
// Without N the scene's own regions make the population; with N a region of N wolves is added
// around the start point, all of them within the distance at which regions keep their monsters on.
// The player's character stands still and cannot die or be pushed away, so the crowd stays on
// it. One line per run:
//   valley monsters=… active=… chasing=… striking=… logic_median_ms=… logic_p99_ms=…
//   anim_median_ms=… frame_median_ms=… frame_p99_ms=… allocs_per_frame=…
//   quiet_allocs_per_frame=… step_allocs=…
// "logic" is the game's own steps plus physics (first frames, fixed steps with the physics step,
// per-frame steps, timed sequences, after-update steps, destructions); "frame" is the whole Tick.
// allocs_per_frame counts every heap allocation of a measured frame; quiet_allocs_per_frame the
// same with the HUD hidden and the strike sounds off (the two things that allocate by design:
// texts and one-off sound objects); step_allocs the allocations of 100 direct calls of every
// monster's per-frame and physics steps.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "Scenario.h"
#include "app/ContentLoader.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/MobController.h"
#include "creatures/RegionController.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Prefs.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
void* allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Counting every allocation of this benchmark binary (no other scenario needs it yet; move it
// to a file of its own when one does).
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace ew::bench {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmUp = 300;     // 5 s: the crowd gathers
constexpr int kMeasured = 1800;  // 30 s

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(v.size()));
    const std::size_t i = std::min(v.size() - 1, rank);
    return v[i];
}

std::vector<MobController*> monsters(World& world) {
    std::vector<MobController*> out;
    world.FindObjectsOfType<MobController>(out);
    return out;
}

int valley(const std::vector<std::string>& args) {
    const int extra = args.empty() ? 0 : std::stoi(args[0]);
    log::setQuiet(true);
    const auto prefs =
        std::filesystem::temp_directory_path() / ("ew-valley-bench-" + std::to_string(::getpid()));
    Prefs::open(prefs / "prefs.json");
    Prefs::global().DeleteAll();

    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    loadGameContent(content, world);
    world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
    world.setSceneBuilder([&](World& w, int index) { content.buildScene(w, index); });
    Random::InitState(1);
    world.LoadSceneNow(ProjectSettings::current().sceneIndex("Valley"));
    world.Tick(kFrame);  // the player's character is made and the regions fill
    // The player must outlive the crowd for the whole run, or the monsters stop chasing it, and
    // stand its ground: a thousand wolves would otherwise shove it out of their region's range.
    if (Player* p = BasicPlayerController::pl.get()) {
        p->HP = 1e9f;
        if (auto* body = p->GetComponent<Rigidbody>()) body->isKinematic = true;
    }

    if (extra > 0) {
        GameObject* start = world.Find("startpos");
        GameObject* pack = world.CreateGameObject("Bench Pack");
        pack->SetActive(false);
        pack->transform().setPosition(start->transform().position() + Vec3(0, 30, 0));
        auto* region = pack->AddComponent<RegionController>();
        region->range = 150;  // on while the player is within 200 units: always
        region->mobcount = extra;
        region->templates = {world.findTemplate("Wolf")};
        pack->SetActive(true);
    }
    for (int i = 0; i < kWarmUp; ++i) world.Tick(kFrame);

    auto measure = [&](std::vector<double>* logic, std::vector<double>* anim,
                       std::vector<double>* frame) {
        const std::uint64_t before = allocations.load();
        for (int i = 0; i < kMeasured; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            world.Tick(kFrame);
            const auto t1 = std::chrono::steady_clock::now();
            const double total = std::chrono::duration<double>(t1 - t0).count();
            const auto& ph = world.phaseSeconds();
            auto at = [&](Phase p) { return ph[static_cast<std::size_t>(p)]; };
            if (logic) {
                logic->push_back((at(Phase::Start) + at(Phase::Fixed) + at(Phase::Update) +
                                  at(Phase::Routines) + at(Phase::Late) + at(Phase::Flush)) *
                                 1000);
                anim->push_back(at(Phase::Anim) * 1000);
                frame->push_back(total * 1000);
            }
        }
        return static_cast<double>(allocations.load() - before) / kMeasured;
    };

    std::vector<double> logic, anim, frame;
    const double allocsPerFrame = measure(&logic, &anim, &frame);

    std::vector<MobController*> all;
    world.FindObjectsOfType<MobController>(all, true);
    std::vector<MobController*> active = monsters(world);
    int chasing = 0, striking = 0;
    for (MobController* m : active) {
        if (!m->target) continue;
        const float d =
            Vec3::Distance(m->transform().position(), m->target->transform().position());
        (d < m->range ? striking : chasing) += 1;
    }

    // The same world with the HUD's texts hidden and the strikes silent.
    if (GameObject* ui = world.Find("UI")) ui->SetActive(false);
    for (MobController* m : all) m->attacksound = nullptr;
    const double quietAllocs = measure(nullptr, nullptr, nullptr);

    // The monsters' own steps, called directly.
    active = monsters(world);
    const std::uint64_t before = allocations.load();
    for (int i = 0; i < 100; ++i) {
        for (MobController* m : active) {
            m->FixedUpdate();
            m->Update();
        }
    }
    const std::uint64_t stepAllocs = allocations.load() - before;

    std::printf(
        "valley monsters=%zu active=%zu chasing=%d striking=%d logic_median_ms=%.3f "
        "logic_p99_ms=%.3f anim_median_ms=%.3f frame_median_ms=%.3f frame_p99_ms=%.3f "
        "allocs_per_frame=%.1f quiet_allocs_per_frame=%.2f step_allocs=%llu\n",
        all.size(), active.size(), chasing, striking, percentile(logic, 0.5),
        percentile(logic, 0.99), percentile(anim, 0.5), percentile(frame, 0.5),
        percentile(frame, 0.99), allocsPerFrame, quietAllocs,
        static_cast<unsigned long long>(stepAllocs));
    std::filesystem::remove_all(prefs);
    return 0;
}

const bool registered = registerScenario("valley", "[N extra wolves around the start]", valley);

}  // namespace
}  // namespace ew::bench
