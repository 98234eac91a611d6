/*
 * Registers the box collider and passes its centre and size on unchanged as a ColliderShape.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(BoxCollider)

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center;
    s.size = size;
    return s;
}

}  // namespace ew
