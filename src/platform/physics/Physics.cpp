/*
 * Static entry points that hold no state: each call fetches the current world's PhysicsWorld and
 * passes its arguments on.
 */
#include "platform/physics/Physics.h"

#include "platform/core/World.h"

namespace ew {
namespace {
PhysicsWorld& physics() {
    // Looked up again on each call, so a change of current world takes effect at once.
    return World::current().service<PhysicsWorld>();
}
}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                      std::uint32_t layerMask, RaycastHit& hit, QueryTriggerInteraction triggers) {
    return physics().Raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit) {
    // PhysicsScene::raycast cuts the infinite distance to 1.0e5 before scaling the direction; a
    // zero component times infinity would give NaN.
    return physics().Raycast(origin, direction, kInfinity, kDefaultRaycastLayers, hit);
}

int Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                        std::uint32_t layerMask, std::vector<Collider*>& results,
                        QueryTriggerInteraction triggers) {
    // PhysicsScene::overlapBox empties the results first and takes half-extents by absolute value,
    // so -2 counts as 2.
    return physics().OverlapBox(center, halfExtents, rotation, layerMask, results, triggers);
}

bool Physics::BoxCast(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                      const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                      RaycastHit& hit, QueryTriggerInteraction triggers) {
    // In PhysicsScene::boxCast a zero-length direction or negative distance returns false with the
    // hit reset.
    return physics().BoxCast(center, halfExtents, rotation, direction, maxDistance, layerMask, hit,
                             triggers);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    physics().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    return physics().GetIgnoreLayerCollision(layerA, layerB);
}

Vec3 Physics::gravity() {
    return physics().gravity();
}
void Physics::setGravity(const Vec3& g) {
    // Bullet bodies hold their own gravity, so PhysicsScene::setGravity also writes it to each
    // dynamic body that uses gravity.
    physics().setGravity(g);
}
void Physics::SyncTransforms() {
    physics().SyncTransforms();
}

}  // namespace ew
