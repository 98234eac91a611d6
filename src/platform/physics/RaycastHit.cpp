/*
 * Resolves a stored hit to live objects: the other three accessors all go through collider(), so
 * once the collider reference reads as null each of them returns nullptr instead of following a
 * stale pointer.
 */
#include "platform/physics/RaycastHit.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace ew {

Collider* RaycastHit::collider() const {
    return colliderRef.get();
}

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider();
    return c ? &c->gameObject() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
    Collider* c = collider();
    if (!c) return nullptr;
    if (Rigidbody* rb = c->attachedRigidbody()) return &rb->transform();
    return &c->transform();
}

}  // namespace ew
