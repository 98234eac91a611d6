#pragma once

// Engine internal (includes Bullet): one collision object of the physics world
// — a rigid body with its compound of colliders, a static collider, or a
// trigger.

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/ColliderRecord.h"
#include "platform/physics/Rigidbody.h"

namespace ew {
class GameObject;
class Transform;
}  // namespace ew

namespace ew::detail {

class PhysicsScene;

// Aligned to a cache line, so that the fields at the front share as few lines as they can.
struct alignas(64) PhysicsBody {
    static constexpr std::size_t kNoSlot = ~std::size_t{0};
    enum class Kind : std::uint8_t { Static, Trigger, Kinematic, Dynamic };

    // The fields the scene's scans of every body read come first, together, so that a scan
    // touches a line or two of each body rather than lines scattered around `object`: the
    // first line has what every scan reads, the next two the lists and the bounded pose.
    Kind kind = Kind::Static;
    bool inWorld = false;
    /// A listener may hear of this body's trigger contacts: on its object, its
    /// rigid body's or one of its colliders' objects. A trigger pair with no
    /// listener on either side is never made (see PhysicsScene::pairAllowed).
    bool heard = true;
    /// Quiet rider: its transform moved since it was last put in place.
    bool riderStale = false;
    bool riderBound = false;  // quiet rider: the reach holds (riderReach)
    bool useGravity = true;   // applied designer value (below)
    int layer = 0;
    /// Quiet rider: as placed last, how far its shape reached from its body's centre of mass
    /// (see riderLocalPosition).
    btScalar riderReach = 0;
    /// Kinematic/dynamic: the owner. Trigger: the rigid body it rides on, if any.
    Rigidbody* rigidbody = nullptr;
    PhysicsBody* host = nullptr;     // a trigger's rigid body
    Transform* transform = nullptr;  // the pose the body follows (or drives)
    // The Rigidbody's designer values as last applied.
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    float mass = 1, drag = 0, angularDrag = 0;
    float appliedStep = 0;  // the step the damping was converted for
    // (the first 64 bytes end here)
    GameObject* owner = nullptr;  // receives collisions
    std::size_t slot = kNoSlot;
    /// Rigid: the attached non-trigger colliders. Static/trigger: the one collider.
    std::vector<ColliderRecord*> parts;
    /// Compound children in order (parts with a shape).
    std::vector<ColliderRecord*> children;
    /// Rigid: the pose its broadphase bounds were last taken at (an awake dynamic
    /// body's: the start of the last step).
    btVector3 boundedOrigin{0, 0, 0};
    btQuaternion boundedRotation = btQuaternion::getIdentity();
    /// Rigid: trigger bodies of colliders that ride on this body.
    std::vector<PhysicsBody*> triggers;
    std::size_t staleSlot = kNoSlot;  // in the scene's list of quiet riders left where they were
    btVector3 linearFactor{1, 1, 1}, angularFactor{1, 1, 1};
    /// Centre of mass in the followed transform's frame (world units).
    btVector3 com{0, 0, 0};

    /// Kept inside the body (not behind another pointer): every step touches both.
    btRigidBody object{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, nullptr)};

    PhysicsScene* scene = nullptr;
    std::uint32_t id = 0;  // unique for the scene's lifetime: names contact pairs
    btDbvtNode* staticLeaf = nullptr;  // in the scene's tree of static bodies
    std::unique_ptr<btCompoundShape> compound;
    /// Quiet rider: as placed last, the values it rode with (its transform's local ones,
    /// unless it is the body's own, and the body's scale). While they hold, the rider only
    /// turned and moved with its body, so it is still within riderReach of the body's centre
    /// wherever the body went.
    Vec3 riderLocalPosition, riderLocalScale, riderHostScale;
    Quat riderLocalRotation;
    /// How far the shape reaches from the body's origin (its bounding sphere's centre
    /// distance plus radius; PhysicsScene::shapeReach), worked out again when the body is
    /// rebuilt (and every time for a compound, whose children move).
    mutable const btCollisionShape* reachOf = nullptr;
    mutable btScalar reach = 0;

    std::size_t dynamicSlot = kNoSlot;
    std::size_t dirtySlot = kNoSlot;

    bool moveQueued = false, movePosition = false, moveRotation = false;
    std::size_t moveSlot = 0;  // place in the scene's queue of moves while moveQueued
    Vec3 movePositionTo;
    Quat moveRotationTo;
    Vec3 angularAcceleration;  // AddTorque in acceleration mode, for the next step

    bool rigid() const { return kind == Kind::Dynamic || kind == Kind::Kinematic; }
    /// Never moves by itself: a static collider, or a trigger on no rigid body.
    bool fixed() const { return kind == Kind::Static || (kind == Kind::Trigger && !host); }
    bool dynamic() const { return kind == Kind::Dynamic; }
    /// A trigger on a rigid body that nobody hears: a static, sleeping object the
    /// step leaves alone, placed by the scene when a query or the step needs it.
    bool quietRider() const { return kind == Kind::Trigger && host && !heard; }
    /// The collider behind a contact or hit on compound child `index`.
    Collider* colliderAt(int index) const {
        if (parts.size() == 1 || children.empty())
            return parts.empty() ? nullptr : parts.front()->collider;
        if (index >= 0 && static_cast<std::size_t>(index) < children.size())
            return children[static_cast<std::size_t>(index)]->collider;
        return children.front()->collider;
    }
    ColliderRecord* recordAt(int index) const {
        if (parts.size() == 1 || children.empty()) return parts.empty() ? nullptr : parts.front();
        if (index >= 0 && static_cast<std::size_t>(index) < children.size())
            return children[static_cast<std::size_t>(index)];
        return children.front();
    }
};

}  // namespace ew::detail
