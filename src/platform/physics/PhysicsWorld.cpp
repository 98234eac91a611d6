/*
 * Puts the public physics interface in front of the PhysicsScene it owns, which does the work and
 * holds the settings in use. Steps, queries and setting changes are forwarded to that scene; what
 * is decided here is how project settings are loaded, whether a query sees triggers, and how the
 * ignore flag maps onto the scene's collide flag.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/ContentError.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsScene.h"

namespace ew {
namespace {

// A content error costs the whole section, not just the faulty key: values read before the throw
// are lost and every field takes its default. Other exception types pass through to the
// constructor's caller.
PhysicsSettings projectPhysics() {
    try {
        return PhysicsSettings::FromJson(ProjectSettings::current().physics);
    } catch (const ContentError& e) {
        log::error(std::string(e.what()) + " (physics runs with its defaults)");
        return PhysicsSettings{};
    }
}

}  // namespace

// The scene keeps its own copy of the settings, so later edits to ProjectSettings don't reach this
// world.
PhysicsWorld::PhysicsWorld(World& world)
    : scene_(std::make_unique<detail::PhysicsScene>(world, projectPhysics())) {}

// Defined here because destroying the unique_ptr needs the complete PhysicsScene type, which the
// header only forward-declares.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixedStep(float dt) {
    scene_->step(dt);
}

void PhysicsWorld::objectDestroyed(GameObject& object) {
    scene_->objectDestroyed(object);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           std::uint32_t layerMask, RaycastHit& hit,
                           QueryTriggerInteraction triggers) {
    // UseGlobal is resolved on each call, so a change through setQueriesHitTriggers applies from
    // the next query. Otherwise Collide gives true and Ignore gives false.
    const bool t = triggers == QueryTriggerInteraction::UseGlobal
                       ? scene_->settings().queriesHitTriggers
                       : triggers == QueryTriggerInteraction::Collide;
    return scene_->raycast(origin, direction, maxDistance, layerMask, t, hit);
}

int PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                             std::uint32_t layerMask, std::vector<Collider*>& results,
                             QueryTriggerInteraction triggers) {
    const bool t = triggers == QueryTriggerInteraction::UseGlobal
                       ? scene_->settings().queriesHitTriggers
                       : triggers == QueryTriggerInteraction::Collide;
    return scene_->overlapBox(center, halfExtents, rotation, layerMask, t, results);
}

bool PhysicsWorld::BoxCast(const Vec3& center, const Vec3& halfExtents, const Quat& rotation,
                           const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                           RaycastHit& hit, QueryTriggerInteraction triggers) {
    const bool t = triggers == QueryTriggerInteraction::UseGlobal
                       ? scene_->settings().queriesHitTriggers
                       : triggers == QueryTriggerInteraction::Collide;
    return scene_->boxCast(center, halfExtents, rotation, direction, maxDistance, layerMask, t,
                           hit);
}

// The scene stores which layers collide, the opposite sense, hence the negation.
void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    scene_->setCollide(layerA, layerB, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    // Collide indexes and shifts without checking, so the range has to be tested first. A layer
    // outside 0..31 is reported as not ignored.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return !scene_->settings().Collide(layerA, layerB);
}

Vec3 PhysicsWorld::gravity() const {
    return scene_->settings().gravity;
}
void PhysicsWorld::setGravity(const Vec3& g) {
    scene_->setGravity(g);
}
bool PhysicsWorld::queriesHitTriggers() const {
    return scene_->settings().queriesHitTriggers;
}
void PhysicsWorld::setQueriesHitTriggers(bool hit) {
    scene_->setQueriesHitTriggers(hit);
}
// Refers to the scene's live settings: later changes show through it, and it must not outlive this
// object.
const PhysicsSettings& PhysicsWorld::settings() const {
    return scene_->settings();
}
void PhysicsWorld::SyncTransforms() {
    scene_->sync();
}
std::size_t PhysicsWorld::bodyCount() const {
    return scene_->bodyCount();
}
double PhysicsWorld::lastSimulationSeconds() const {
    return scene_->simulationSeconds();
}

}  // namespace ew
