#pragma once

// Engine internal (includes Bullet): what the physics layer keeps for one
// enabled collider.

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btTransform.h>

#include <cstddef>
#include <memory>

#include "platform/physics/Collider.h"

namespace ew {
class Transform;
}

namespace ew::detail {

struct PhysicsBody;

// Aligned to a cache line: what the step compares sits in the first two.
struct alignas(64) ColliderRecord {
    static constexpr std::size_t kNoSlot = ~std::size_t{0};

    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's own
    PhysicsBody* body = nullptr;     // null while waiting to be placed
    /// Index among the body's compound children; -1 when the body uses the shape
    /// directly or the shape is empty.
    int child = -1;
    // What every step compares with the collider's designer fields, next to the pointers
    // above: the step reads them for every collider.
    bool builtTrigger = false;
    bool builtForDynamic = false;
    bool shapeDirty = true;
    float friction = 0.6f;
    float bounciness = 0;
    ColliderShape built;  // what the shape was made from
    Vec3 builtScale{1, 1, 1};

    std::unique_ptr<btCollisionShape> shape;  // null: collides with nothing
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::shared_ptr<const void> keepAlive;  // the mesh or heightmap the shape reads
    /// The shape's frame in the collider transform's frame (world units: scale baked in).
    btTransform offset = btTransform::getIdentity();
    /// The shape's frame in its body's frame.
    btTransform local = btTransform::getIdentity();
    float volume = 0;
    std::size_t pendingSlot = kNoSlot;
    std::size_t recordSlot = kNoSlot;  // in the scene's list of every record
};

}  // namespace ew::detail
