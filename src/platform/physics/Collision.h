#pragma once

#include <span>

#include "platform/math/Vec3.h"

namespace ew {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One point where two colliders touch, as seen from the object receiving it.
struct ContactPoint {
    Vec3 point;
    /// Points from the other collider toward this one.
    Vec3 normal;
    /// Distance between the surfaces (negative when they overlap).
    float separation = 0;
    /// This object's collider at the point (of its compound, the part that touches).
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// A collision that began in the last physics step, as seen by one of the two
/// objects. Valid only during the OnCollisionEnter call that receives it: copy
/// what you need; keep Refs, not the pointers, beyond the call.
struct Collision {
    /// The other object's collider at the first contact point.
    Collider* collider = nullptr;
    /// The other object's rigid body, or nullptr if it is static.
    Rigidbody* rigidbody = nullptr;
    /// The other body's object: its rigid body's object, or the static collider's.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    /// The other body's velocity minus this one's when they met.
    Vec3 relativeVelocity;
    /// At least one point.
    std::span<const ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<std::size_t>(i)]; }
};

}  // namespace ew
