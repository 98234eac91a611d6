#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RaycastHit.h"

namespace ew {

class Collider;
class World;
namespace detail {
class PhysicsScene;
}

/// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction : std::uint8_t {
    UseGlobal,  ///< the project's "queriesHitTriggers" (default: yes)
    Ignore,
    Collide,
};

/// Every layer.
constexpr std::uint32_t kAllLayers = ~0u;
/// Every layer but "Ignore Raycast" (layer 2): the default of ray casts.
constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

/// The world's physics, made on first use (`world.service<PhysicsWorld>()`).
/// Its fixed step (after every FixedUpdate of the step) brings bodies up to
/// date with transforms moved by code, runs exactly one simulation step of the
/// fixed length, writes dynamic bodies back to their transforms, then calls
/// the collision-begin steps (CollisionListener).
///
/// Queries see the bodies as the last step left them and every transform moved
/// since. They allocate nothing in steady state. Layer masks select colliders by
/// their object's layer. Colliders a query starts inside are not reported (a
/// ray from inside a sphere does not hit it; a sweep does not report what the
/// box already overlaps).
///
/// Settings come from ProjectSettings::current().physics when the service is
/// made; a bad section is logged and the defaults are used.
class PhysicsWorld : public Subsystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void fixedStep(float dt) override;
    void objectDestroyed(GameObject& object) override;

    // --- queries ---
    /// The nearest collider along the ray within `maxDistance`. `direction` need
    /// not be unit length (a zero direction hits nothing).
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                 std::uint32_t layerMask, RaycastHit& hit,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider overlapping the box (centre, half extents, rotation), in
    /// the order the colliders were created, oldest first; each collider of a
    /// compound body is listed on its own. Clears `results` first; returns the
    /// count. The pointers are valid until the end of the frame.
    int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                   std::uint32_t layerMask, std::vector<Collider*>& results,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Sweep the box from `center` along `direction` up to `maxDistance`; the
    /// nearest collider it touches.
    bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                 const Vec3& direction, float maxDistance, std::uint32_t layerMask, RaycastHit& hit,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // --- layers ---
    /// Turn collisions between two layers off (or on again), at once. Queries are not affected.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // --- world settings ---
    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    bool queriesHitTriggers() const;
    void setQueriesHitTriggers(bool hit);
    const PhysicsSettings& settings() const;

    /// Bring bodies up to date with moved transforms now (queries and the step do it themselves).
    void SyncTransforms();

    /// Bodies in the simulation (static, kinematic, dynamic and trigger bodies).
    std::size_t bodyCount() const;
    /// Seconds Bullet's own simulation took in the last fixed step (for benchmarks).
    double lastSimulationSeconds() const;

    /// Engine internal: the physics layer's own state.
    detail::PhysicsScene& scene() { return *scene_; }

private:
    std::unique_ptr<detail::PhysicsScene> scene_;
};

}  // namespace ew
