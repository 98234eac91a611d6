#pragma once

#include "platform/core/Handle.h"
#include "platform/math/Vec3.h"

namespace ew {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// The nearest hit of a ray cast or box sweep. It may be kept across frames:
/// its collider reads as none once that collider has been destroyed.
struct RaycastHit {
    /// Where the ray (or the swept box) touched, in world space.
    Vec3 point;
    /// The surface normal there, pointing back toward the query.
    Vec3 normal;
    /// From the query's origin to the hit along its direction.
    float distance = 0;
    Ref<Collider> colliderRef;

    /// The collider hit, or nullptr once it is gone (or when nothing was hit).
    Collider* collider() const;
    /// The collider's own object.
    GameObject* gameObject() const;
    /// The rigid body the collider belongs to, or nullptr for a static collider.
    Rigidbody* rigidbody() const;
    /// The transform of the rigid body if there is one, else the collider's own.
    Transform* transform() const;
};

}  // namespace ew
