#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace ew {

/// The physics of the current world, for game code (World::current()'s PhysicsWorld).
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    /// See PhysicsWorld::Raycast.
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                        std::uint32_t layerMask, RaycastHit& hit,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// As above, on the default ray-cast layers and without a distance limit.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit);
    /// See PhysicsWorld::OverlapBox.
    static int OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                          std::uint32_t layerMask, std::vector<Collider*>& results,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// See PhysicsWorld::BoxCast.
    static bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                        const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                        RaycastHit& hit,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    static Vec3 gravity();
    static void setGravity(const Vec3& g);
    static void SyncTransforms();
};

}  // namespace ew
