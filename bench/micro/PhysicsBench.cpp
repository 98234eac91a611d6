// Physics costs: one step of 1,000 capsules walking on a terrain (each setting
// its velocity and casting one ray per step), the capsule–terrain contacts of
// 1,000 capsules standing on a height field, and single queries among 1,000
// bodies — a 60-unit box overlap, a 400-unit ray, a box sweep — with the heap
// allocations each query makes (the target is none).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "platform/core/GameObject.h"
#include "platform/core/Heightmap.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Reflection.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CapsuleTerrainAlgorithm.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/TerrainShape.h"

namespace ew::bench {

// Layer numbers become query masks by shifting: 1u << 10 is 1024 for the ground and 1u << 11 is
// 2048 for the bodies, so a query can ask for one and skip the other.
constexpr int kTerrainLayer = 10;
constexpr int kBodyLayer = 11;

/// Walks at a steady velocity and probes the ground below once per step, like a creature.
class TerrainWalker : public Component {
    EW_COMPONENT(TerrainWalker, Component)
  public:
    // Velocity over the ground in units per second; FixedUpdate reads x and z and ignores y.
    Vec3 heading;
    // Distance of the last ray that hit; a miss leaves the earlier value in place.
    float groundDistance = 0;

    // FixedUpdate uses this pointer without a null check, so the object must have its Rigidbody by
    // the time Start runs. TerrainScene adds the body before the walker.
    void Start() override { body_ = GetComponent<Rigidbody>(); }
    void FixedUpdate() override {
        const Vec3 v = body_->velocity();
        // The vertical speed is passed through, so falling and ground contact still decide it;
        // writing 0 here would hold the capsule up against gravity.
        body_->setVelocity({heading.x, v.y, heading.z});
        RaycastHit hit;
        if (Physics::Raycast(transform().position(), Vec3::down(), 400, 1u << kTerrainLayer, hit)) {
            groundDistance = hit.distance;
        }
    }

  private:
    Rigidbody* body_ = nullptr;
};
EW_REGISTER_COMPONENT(TerrainWalker)

namespace {

constexpr float kStep = 0.02f;
constexpr float kTerrainSize = 512;

std::shared_ptr<Heightmap> rollingHills() {
    auto map = std::make_shared<Heightmap>();
    // 257 samples along a side bound 256 cells, which over 512 units makes each cell 2 units wide.
    map->resolution = 257;
    map->size = kTerrainSize;
    map->heights.resize(257 * 257);
    for (int z = 0; z < 257; ++z) {
        for (int x = 0; x < 257; ++x) {
            const float fx = static_cast<float>(x), fz = static_cast<float>(z);
            // Rows run along x, one after another in z: the sample at x = 3, z = 2 is number 2 *
            // 257 + 3 = 517. Heights stay between -3 and 3.
            map->heights[static_cast<std::size_t>(z * 257 + x)] =
                3 * std::sin(fx * 0.05f) * std::cos(fz * 0.04f);
        }
    }
    return map;
}

/// 1,000 capsules spread over the middle of a hilly terrain.
struct TerrainScene {
    World world;
    std::vector<Rigidbody*> bodies;

    explicit TerrainScene(bool walkers) {
        GameObject* ground = world.CreateGameObject("Terrain");
        ground->setLayer(kTerrainLayer);
        // The terrain extends from its corner, so moving it back by half its size puts its middle
        // at the world origin. It then covers -256 to 256, which holds the disc of radius 150
        // where the capsules start.
        ground->transform().setPosition({-kTerrainSize / 2, 0, -kTerrainSize / 2});
        ground->AddComponent<TerrainCollider>()->setHeightmap(rollingHills());
        Random random(7);
        for (int i = 0; i < 1000; ++i) {
            GameObject* o = world.CreateGameObject("Walker");
            o->setLayer(kBodyLayer);
            const float angle = random.Range(0.0f, 6.2831853f);
            // The square root spreads the capsules evenly by area. A draw of 0.25 gives radius 75:
            // a quarter of the draws fall within half the radius, which is a quarter of the disc.
            // Without it they would crowd the centre.
            const float r = 150 * std::sqrt(random.Range(0.0f, 1.0f));
            // Height 5 lies above the highest possible hill, 3, so the capsules drop onto the
            // ground during the settling ticks.
            o->transform().setPosition({r * std::cos(angle), 5, r * std::sin(angle)});
            o->AddComponent<CapsuleCollider>();
            auto* rb = o->AddComponent<Rigidbody>();
            rb->constraints = RigidbodyConstraints::FreezeRotation;
            if (walkers) {
                auto* w = o->AddComponent<TerrainWalker>();
                // Turning (0, 0, 3) about the up axis changes the direction alone: all walkers
                // have speed 3 and no vertical part.
                w->heading =
                    Quat::AngleAxis(random.Range(0.0f, 360.0f), Vec3::up()) * Vec3(0, 0, 3);
            }
            bodies.push_back(rb);
        }
        // 120 ticks of 0.02 are 2.4 simulated seconds, spent before any timing starts.
        for (int i = 0; i < 120; ++i) world.Tick(kStep);  // land and settle
    }
};

// One frame with exactly one fixed step: every walker's FixedUpdate (velocity and
// one ray) and the physics step.
void BM_CapsulesOnTerrainStep(benchmark::State& state) {
    TerrainScene scene(true);
    double fixed = 0;
    for (auto _ : state) {
        scene.world.Tick(kStep);
        // The benchmark's own time covers the whole Tick. Adding up the fixed phase separately
        // lets step_ms leave out the rest of the frame.
        fixed += scene.world.phaseSeconds()[static_cast<std::size_t>(Phase::Fixed)];
    }
    state.counters["step_ms"] =
        benchmark::Counter(fixed * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CapsulesOnTerrainStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same bodies without rays: their velocities set before each step, then the physics step alone.
void BM_CapsulesOnTerrainPhysicsOnly(benchmark::State& state) {
    TerrainScene scene(false);
    Random random(3);
    std::vector<Vec3> headings;
    for (std::size_t i = 0; i < scene.bodies.size(); ++i) {
        headings.push_back(Quat::AngleAxis(random.Range(0.0f, 360.0f), Vec3::up()) * Vec3(0, 0, 3));
    }
    PhysicsWorld& physics = scene.world.service<PhysicsWorld>();
    for (auto _ : state) {
        // Velocities are set again before each step because contacts and friction change them.
        // These 1,000 writes are inside the timed loop and so part of the figure.
        for (std::size_t i = 0; i < scene.bodies.size(); ++i) {
            const Vec3 v = scene.bodies[i]->velocity();
            scene.bodies[i]->setVelocity({headings[i].x, v.y, headings[i].z});
        }
        // Called directly rather than through Tick, so no component updates or other frame phases
        // are measured.
        physics.fixedStep(kStep);
    }
}
BENCHMARK(BM_CapsulesOnTerrainPhysicsOnly)->Unit(benchmark::kMillisecond)->MinTime(3.0);

/// 1,000 capsules resting on a flat ground box in the swarm's disc (radius 150).
struct CrowdScene {
    World world;
    std::vector<Vec3> probes;

    CrowdScene() {
        GameObject* ground = world.CreateGameObject("Ground");
        ground->setLayer(kTerrainLayer);
        // The box is 2 high and centred at -1, which puts its top face at height 0.
        ground->transform().setPosition({0, -1, 0});
        ground->AddComponent<BoxCollider>()->size = {2000, 2, 2000};
        Random random(11);
        for (int i = 0; i < 1000; ++i) {
            GameObject* o = world.CreateGameObject("Monster");
            o->setLayer(kBodyLayer);
            const float angle = random.Range(0.0f, 6.2831853f);
            const float r = 150 * std::sqrt(random.Range(0.0f, 1.0f));
            o->transform().setPosition({r * std::cos(angle), 1, r * std::sin(angle)});
            o->AddComponent<CapsuleCollider>();
            o->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
        }
        // 1.2 simulated seconds of settling. Nothing ticks the world afterwards, so the queries
        // meet the same still crowd throughout.
        for (int i = 0; i < 60; ++i) world.Tick(kStep);
        // The probe count is a power of two because runQueries wraps its index with a mask of 255;
        // changing one means changing the other.
        for (int i = 0; i < 256; ++i) {
            const float angle = random.Range(0.0f, 6.2831853f);
            const float r = 150 * std::sqrt(random.Range(0.0f, 1.0f));
            probes.push_back({r * std::cos(angle), 1, r * std::sin(angle)});
        }
    }
};

// Shared frame of the query benchmarks: builds the crowd, runs the query once at each probe
// untimed, then times it cycling over the same probes. The query takes a point and returns an int,
// either a number of colliders or 1 and 0 for hit and miss, which is averaged into
// found_per_query.
template <class Query>
void runQueries(benchmark::State& state, Query&& query) {
    CrowdScene scene;
    std::size_t i = 0;
    int found = 0;
    for (int k = 0; k < 256; ++k)
        found += query(scene.probes[static_cast<std::size_t>(k)]);  // warm the buffers
    // Hits from the warm-up must not count, since the total is divided by the timed iterations
    // alone.
    found = 0;
    const std::uint64_t before = allocationCount();
    for (auto _ : state) {
        // The mask wraps the index: 255 is followed by 256 & 255 = 0.
        found += query(scene.probes[i++ & 255]);
        // Makes the compiler treat memory as read and changed here, so writes made by the query
        // can't be dropped as unused.
        benchmark::ClobberMemory();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_query"] = static_cast<double>(allocationCount() - before) / n;
    state.counters["found_per_query"] = static_cast<double>(found) / n;
}

void BM_OverlapBox60AmongThousand(benchmark::State& state) {
    // Lives outside the lambda so its capacity carries over from query to query; a vector made
    // inside would allocate again whenever something is found.
    std::vector<Collider*> out;
    runQueries(state, [&](const Vec3& p) {
        // The extents are halves: 30 each way makes the 60-unit box.
        return Physics::OverlapBox(p, {30, 30, 30}, Quat::identity(), 1u << kBodyLayer, out);
    });
}
BENCHMARK(BM_OverlapBox60AmongThousand)->Unit(benchmark::kMicrosecond);

void BM_Raycast400Down(benchmark::State& state) {
    runQueries(state, [](const Vec3& p) {
        RaycastHit hit;
        // The start is raised from height 1 to 3. The ground's top is at 0, so the ray hits after
        // about 3 of its 400 units, and the mask makes it pass through capsules on the way.
        return Physics::Raycast(p + Vec3(0, 2, 0), Vec3::down(), 400, 1u << kTerrainLayer, hit) ? 1
                                                                                                : 0;
    });
}
BENCHMARK(BM_Raycast400Down)->Unit(benchmark::kMicrosecond);

void BM_Raycast400AcrossTheCrowd(benchmark::State& state) {
    runQueries(state, [](const Vec3& p) {
        RaycastHit hit;
        // Aims from the probe through the centre of the disc, so the ray crosses the crowd: from
        // (90, 1, -120) the direction is (-90, 0, 120). A probe exactly at the centre would give a
        // zero direction, hence the fallback to forward.
        const Vec3 dir =
            Vec3(-p.x, 0, -p.z).sqrMagnitude() > 0 ? Vec3(-p.x, 0, -p.z) : Vec3::forward();
        return Physics::Raycast(p + Vec3(0, 0.5f, 0), dir, 400, kAllLayers, hit) ? 1 : 0;
    });
}
BENCHMARK(BM_Raycast400AcrossTheCrowd)->Unit(benchmark::kMicrosecond);

void BM_BoxCast100AcrossTheCrowd(benchmark::State& state) {
    runQueries(state, [](const Vec3& p) {
        RaycastHit hit;
        // The sweep runs towards +z from any probe, so the amount of crowd ahead varies with the
        // starting point. The mask leaves the ground out of the results.
        return Physics::BoxCast(p + Vec3(0, 4, 0), {3, 3, 10}, Quat::identity(), Vec3::forward(),
                                100, 1u << kBodyLayer, hit)
                   ? 1
                   : 0;
    });
}
BENCHMARK(BM_BoxCast100AcrossTheCrowd)->Unit(benchmark::kMicrosecond);

// The contacts of 1,000 upright capsules (radius 0.6, core 0.55, a crowd's wolves) standing
// on a field of the Valley's size and resolution (1000 units, 257 × 257 samples), each met
// with the ground once: what the contact algorithm costs a physics step, the manifolds'
// upkeep included.
void BM_CapsuleGroundContacts(benchmark::State& state) {
    constexpr int kSamples = 257;
    constexpr float kSize = 1000, kSpacing = kSize / (kSamples - 1);
    // Used both for the samples and for placing the capsules. Its two waves add up to at most 13.5
    // either way, within the bounds of -14 and 14 given to the shape.
    auto ground = [](float x, float z) {
        return 12 * std::sin(x * 0.013f) * std::cos(z * 0.017f) +
               1.5f * std::sin(x * 0.21f + z * 0.17f);
    };
    std::vector<float> heights;
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) heights.push_back(ground(i * kSpacing, j * kSpacing));
    detail::TerrainShape field(kSamples, kSamples, heights.data(), -14, 14);
    // Grid steps are stretched to 1000 / 256 = 3.90625 units; heights are already in units, so
    // their scale stays 1.
    field.setLocalScaling(btVector3(kSpacing, 1, kSpacing));
    // Bullet's second argument is the distance between the two sphere centres, so the capsule is
    // 0.55 + 2 * 0.6 = 1.75 tall.
    btCapsuleShape capsule(0.6f, 0.55f);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> owned;
    detail::CapsuleTerrainAlgorithm::Register(dispatcher, owned);

    // The field's frame is centred on the grid, as Bullet places it.
    const btTransform frame(btQuaternion::getIdentity(), btVector3(kSize / 2, 0, kSize / 2));
    btCollisionObject terrainObject;
    terrainObject.setCollisionShape(&field);
    terrainObject.setWorldTransform(frame);
    btCollisionObjectWrapper terrainWrap(nullptr, &field, &terrainObject, frame, -1, -1);
    // Keeps one algorithm per capsule over all iterations, so its contact manifold persists as it
    // would from step to step.
    struct Standing {
        btCollisionObject object;
        btCollisionAlgorithm* algorithm = nullptr;
    };
    // Sized once and not grown later, because Bullet keeps pointers to the collision objects
    // inside.
    std::vector<Standing> crowd(1000);
    Random random(7);
    for (Standing& s : crowd) {
        // Round the middle of the field, the lower sphere just touching the ground below.
        const float x = 400 + random.Range(0.0f, 200.0f), z = 400 + random.Range(0.0f, 200.0f);
        s.object.setCollisionShape(&capsule);
        // The centre sits a radius plus half the core above the ground: at ground height 2 it is
        // 2.875, the lower sphere's centre is 2.6 and its lowest point 2. The field is flat
        // between samples while this height comes from the formula, so the touch is approximate.
        s.object.setWorldTransform(
            btTransform(btQuaternion(btVector3(0, 1, 0), random.Range(0.0f, 6.28f)),
                        btVector3(x, ground(x, z) + 0.6f + 0.275f, z)));
        const btCollisionObjectWrapper wrap(nullptr, &capsule, &s.object,
                                            s.object.getWorldTransform(), -1, -1);
        // Algorithms are found before the loop, so their creation is not timed.
        s.algorithm =
            dispatcher.findAlgorithm(&wrap, &terrainWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    }
    const btDispatcherInfo info;
    for (auto _ : state) {
        for (Standing& s : crowd) {
            const btCollisionObjectWrapper wrap(nullptr, &capsule, &s.object,
                                                s.object.getWorldTransform(), -1, -1);
            btManifoldResult result(&wrap, &terrainWrap);
            s.algorithm->processCollision(&wrap, &terrainWrap, info, &result);
        }
    }
    int contacts = 0;
    for (Standing& s : crowd) {
        btManifoldArray manifolds;
        // Read after the loop, so the counter describes the contacts left by the last iteration.
        s.algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) contacts += manifolds[i]->getNumContacts();
    }
    state.counters["contacts_per_capsule"] = static_cast<double>(contacts) / 1000.0;
    for (Standing& s : crowd) {
        // The algorithm lives in memory handed out by the dispatcher, so it is destroyed by hand
        // and the memory given back; a plain delete would be wrong. This has to happen while the
        // dispatcher still exists.
        s.algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(s.algorithm);
    }
}
BENCHMARK(BM_CapsuleGroundContacts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ew::bench
