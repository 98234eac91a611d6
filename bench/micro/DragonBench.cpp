// The human player's dragon with ten dragon mates, half of them flying over a ground with
// things to lock on to and half walking: the cost of a whole frame of the world (the
// dragons' per-frame, physics and after-update steps, their animators and the physics
// step), and the heap allocations of those frames. The argument 0 leaves out the walking
// dragons' look ahead for walls (`bounds.wallReach` 0), for its cost.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "AllocationCounter.h"
#include "dragon/DragonCont.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Terrain.h"

namespace ew::bench {
namespace {

constexpr float kFrame = 1.0f / 60;
// Even indices fly and odd ones walk, so 11 gives six flyers (0, 2, ... 10) and five walkers.
constexpr int kDragons = 11;

// The parameters the dragon writes, with a ground and a flight state to blend between.
void loadAnimator() {
    // The directory name is fixed, so each call overwrites the same file instead of leaving
    // another behind.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ew-dragon-bench";
    std::filesystem::create_directories(dir / "animators");
    // The stream is a temporary that is closed at the end of this statement, so the whole file is
    // on disk before loadContent reads the directory.
    std::ofstream(dir / "animators" / "benchdragon.json") << R"({
 "parameters": {"v": "float", "height": "float", "Speed": "float", "isMoving": "bool",
                "Flying": "bool"},
 "layers": [{"name": "Base", "defaultState": "Idle", "states": [
   {"name": "Idle", "transitions": [{"to": "Fly", "conditions": [["Flying", true]], "duration": 0.2},
                                    {"to": "Walk", "conditions": [["isMoving", true]], "duration": 0.1}]},
   {"name": "Walk", "transitions": [{"to": "Idle", "conditions": [["isMoving", false]], "duration": 0.1},
                                    {"to": "Fly", "conditions": [["Flying", true]], "duration": 0.2}]},
   {"name": "Fly", "transitions": [{"to": "Idle", "conditions": [["Flying", false]], "duration": 0.2}]}]}]})";
    AnimationLibrary::loadContent(dir);
}

// Needs loadAnimator to have run, since the controller is looked up by name. Hips and the skinned
// body are separate children of the dragon's root object.
DragonCont* makeDragon(World& world, const Vec3& position, float yaw) {
    GameObject* o = world.CreateGameObject("Dragon");
    o->setLayer(9);
    o->transform().SetPositionAndRotation(position, Quat::Euler(0, yaw, 0));
    auto* body = o->AddComponent<Rigidbody>();
    body->mass = 20;
    o->AddComponent<CapsuleCollider>()->direction = CapsuleCollider::Direction::Z;
    o->AddComponent<AudioSource>();
    o->AddComponent<Animator>()->controller = AnimationLibrary::findController("benchdragon");
    GameObject* hips = world.CreateGameObject("Hips", &o->transform());
    GameObject* big = world.CreateGameObject("Big Body", &o->transform());
    std::vector<Transform*> bones;
    Transform* parent = &big->transform();
    // Each bone becomes the parent of the next, so the offsets add up: Head, the seventh, sits 1.4
    // up and 2.8 forward of "Big Body".
    for (const char* name : {"Root", "Neck1", "Neck2", "Neck3", "Neck4", "Neck5", "Head"}) {
        GameObject* b = world.CreateGameObject(name, parent);
        b->transform().setLocalPosition({0, 0.2f, 0.4f});
        bones.push_back(&b->transform());
        parent = &b->transform();
    }
    auto* skin = big->AddComponent<SkinnedMeshRenderer>();
    skin->setBones(bones);
    // The bone chain hangs below this object and is switched off along with it; the dragon still
    // gets the renderer through `rend`.
    big->SetActive(false);
    auto* d = o->AddComponent<DragonCont>();
    d->level = 12;
    d->maxhp = d->maxmp = 500;
    d->HP = d->MP = 10;  // regenerating throughout
    d->hips = hips;
    d->rend = skin;
    d->rota = AnimationCurve::Linear(0, 0, 1, 1);
    // The curve starts and ends at -1, so looping it makes no jump.
    d->neckanim = AnimationCurve({{0, -1}, {0.5f, 1}, {1, -1}});
    d->neckanim.postWrapMode = WrapMode::Loop;
    return d;
}

// Builds a fresh world on each call, lets it settle, measures whole frames, then runs some more
// frames untimed to see how steadily the dragons stay locked on.
void BM_DragonWithTenMates(benchmark::State& state) {
    log::setSink([](LogLevel, std::string_view) {});
    // A reference, so the names go into the current settings themselves. The objects below use
    // these layers by number: 8 for the lockables, 9 for the dragons.
    auto& layers = ProjectSettings::current().layers;
    layers[8] = "Target";
    layers[9] = "Player";
    loadAnimator();
    World world;
    // A fixed step of 20 ms against a frame of 16.7 ms: five steps span six frames, so frames do
    // not all carry the same physics work.
    world.clock().fixedDeltaTime = 1.0f / 50;

    GameObject* t = world.CreateGameObject("Terrain");
    auto* terrain = t->AddComponent<Terrain>();
    terrain->size = 1000;
    terrain->resolution = 65;
    terrain->height = 0;
    terrain->treeCount = terrain->bushCount = terrain->grassCount = 0;
    GameObject* ground = world.CreateGameObject("Ground");
    // The box is 2 high and centred at -1, which puts its top at 0, and it covers 0 to 1000 in x
    // and z.
    ground->transform().setPosition({500, -1, 500});
    ground->AddComponent<BoxCollider>()->size = {1000, 2, 1000};
    // Things to lock on to: columns every 40 units over the middle of the ground, two high.
    for (float x = 300; x <= 700; x += 40) {
        // Both ends are included, so there are 11 by 11 columns of two boxes, 242 in all.
        for (float z = 300; z <= 700; z += 40) {
            // Boxes 60 high centred at 30 and 90 meet at 60, making one column from 0 to 120.
            for (float y : {30.0f, 90.0f}) {
                GameObject* o = world.CreateGameObject("Lockable");
                o->setLayer(8);
                o->transform().setPosition({x, y, z});
                o->AddComponent<BoxCollider>()->size = {3, 60, 3};
            }
        }
    }
    std::vector<DragonCont*> dragons;
    for (int i = 0; i < kDragons; ++i) {
        const bool flies = i % 2 == 0;
        // The dragons stand in a line from x 480 to 520, with z midway between the column rows at
        // 460 and 500. Their headings are 33 degrees apart.
        DragonCont* d = makeDragon(world, {480.0f + 4 * i, flies ? 40.0f : 0.5f, 480.0f},
                                   static_cast<float>(i) * 33);
        d->flying = flies;
        if (state.range(0) == 0) d->bounds.wallReach = 0;
        dragons.push_back(d);
    }
    world.Tick(kFrame);

    int frame = 0;
    // The frame count carries on through settling, measuring and the last check, so the controls
    // never jump between those stages.
    const auto steer = [&] {
        ++frame;
        for (std::size_t i = 0; i < dragons.size(); ++i) {
            DragonCont* d = dragons[i];
            // Dragons are one radian apart, so they do not steer in step. `v` swings between 0.6
            // and 1, `h` within 0.6 and `p` within 0.5 either way, at different rates so that
            // their combination keeps changing.
            const float phase = static_cast<float>(frame) * 0.01f + static_cast<float>(i);
            d->v = 0.8f + 0.2f * std::sin(phase);
            d->h = 0.6f * std::sin(phase * 0.7f);
            d->p = 0.5f * std::sin(phase * 1.3f);
        }
    };
    // Settle: every dragon has locked on, turned and found its ground before counting.
    for (int i = 0; i < 600; ++i) {
        steer();
        world.Tick(kFrame);
    }

    std::uint64_t allocs = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        steer();
        // Read after steering, so the count covers only the world's tick; the measured time
        // includes the steering too.
        const std::uint64_t before = allocationCount();
        world.Tick(kFrame);
        allocs += allocationCount() - before;
        ++frames;
    }
    // A look at a single moment, which depends on how many iterations the benchmark chose to run.
    int locked = 0;
    for (DragonCont* d : dragons) locked += d->target.get() != nullptr;
    int lockedInTheLastFrames = 0;
    // These 300 frames come after the timed loop, so they add nothing to the time or the
    // allocation count.
    for (int i = 0; i < 300; ++i) {
        steer();
        world.Tick(kFrame);
        for (DragonCont* d : dragons) lockedInTheLastFrames += d->target.get() != nullptr;
    }
    // Divided as doubles so that rare allocations still show: 3 in 600 frames gives 0.005, not 0.
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["locked_on"] = locked;
    // The average number of dragons with a target, from 0 to 11: all of them locked on throughout
    // gives 3300 / 300 = 11.
    state.counters["locked_on_per_frame"] = lockedInTheLastFrames / 300.0;
    // The silencing sink would otherwise stay in place after this benchmark returns.
    log::setSink(nullptr);
}
// The run with 1 keeps the dragons' own `wallReach`; its time less that of the run with 0 is the
// cost of looking ahead.
BENCHMARK(BM_DragonWithTenMates)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ew::bench
