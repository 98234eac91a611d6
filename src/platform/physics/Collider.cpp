/*
 * Ties a collider's enabling, disabling and destruction to its entry in the physics scene.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsWorld.h"

namespace ew {

EW_REGISTER_COMPONENT(Collider)

Collider::~Collider() {
    // Covers destruction while still registered; a null record_ means nothing is left to remove.
    if (record_ && physics_) physics_->scene().colliderDisabled(*this);
}

void Collider::OnEnable() {
    physics_ = &world().service<PhysicsWorld>();
    physics_->scene().colliderEnabled(*this);
}

void Collider::OnDisable() {
    // physics_ stays null until the first OnEnable.
    if (physics_) physics_->scene().colliderDisabled(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return record_ ? detail::PhysicsScene::attachedRigidbody(*record_) : nullptr;
}

}  // namespace ew
