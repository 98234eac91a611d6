/*
 * Describes the capsule to the physics layer as a ColliderShape.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(CapsuleCollider)

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    // Relies on Direction's order: X, Y, Z become 0, 1, 2.
    s.axis = static_cast<int>(direction);
    return s;
}

}  // namespace ew
