/*
 * Copies the public fields into a fresh shape on each call; the radius goes out unscaled.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(SphereCollider)

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

}  // namespace ew
