/*
 * Gives game code one interface to a rigid body whether or not its Bullet body exists yet. While
 * body_ is null, velocities and linear forces are kept in the component's own fields and moves go
 * straight to the transform; once it is set, the same calls act on the Bullet object or queue work
 * with the scene. OnEnable fills in physics_, which the queueing calls use unchecked, relying on a
 * body existing only after that. Constraints loaded from content as name lists later mask the
 * velocities that are set.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsScene.h"
#include "platform/physics/PhysicsWorld.h"

namespace ew {

namespace {

struct ConstraintName {
    const char* name;
    RigidbodyConstraints value;
};
// save() walks only the first six entries, so the single axes must stay in front. The groups and
// None behind them are accepted on loading but never written.
constexpr ConstraintName kConstraintNames[] = {
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
    {"None", RigidbodyConstraints::None},
};

}  // namespace

/// Constraints in content: a list of names (see RigidbodyConstraints).
template <>
struct FieldType<RigidbodyConstraints> {
    static const char* name() { return "list of constraint names"; }
    // Names combine by OR, so order and duplicates do not matter and an empty list means None. For
    // example FreezePosition (14) with FreezeRotationY (32) gives 46.
    static void load(RigidbodyConstraints& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected a list of constraint names, got " + describeJson(j));
        v = RigidbodyConstraints::None;
        for (std::size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope item(ctx, i);
            if (!j[i].is_string())
                ctx.fail("expected a constraint name, got " + describeJson(j[i]));
            const auto& text = j[i].get_ref<const std::string&>();
            bool found = false;
            std::vector<std::string> all;
            for (const ConstraintName& n : kConstraintNames) {
                // Collected while matching, so that a name matching nothing can be compared with
                // the complete list for a hint.
                all.emplace_back(n.name);
                if (text == n.name) {
                    v = v | n.value;
                    found = true;
                }
            }
            if (!found) {
                std::string hint = closestName(text, all);
                ctx.fail("unknown constraint \"" + text + "\"" +
                         (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
            }
        }
    }
    static nlohmann::json save(const RigidbodyConstraints& v) {
        nlohmann::json out = nlohmann::json::array();
        // Groups are written as their axes: FreezePosition becomes three names, which load back to
        // the same bits.
        for (std::size_t i = 0; i < 6; ++i) {
            if (Has(v, kConstraintNames[i].value)) out.push_back(kConstraintNames[i].name);
        }
        return out;
    }
    static void copy(const RigidbodyConstraints& from, RigidbodyConstraints& to, CloneContext&) {
        to = from;
    }
};

EW_REGISTER_COMPONENT(Rigidbody)

namespace {

// A factor of 0 drops a frozen axis and 1 keeps a free one: FreezePositionY alone gives (1, 0, 1).
Vec3 linearMask(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return {Has(c, C::FreezePositionX) ? 0.0f : 1.0f, Has(c, C::FreezePositionY) ? 0.0f : 1.0f,
            Has(c, C::FreezePositionZ) ? 0.0f : 1.0f};
}

Vec3 angularMask(RigidbodyConstraints c) {
    using C = RigidbodyConstraints;
    return {Has(c, C::FreezeRotationX) ? 0.0f : 1.0f, Has(c, C::FreezeRotationY) ? 0.0f : 1.0f,
            Has(c, C::FreezeRotationZ) ? 0.0f : 1.0f};
}

// The mass field is public, so code can set it to zero or below. The floor keeps the division in
// AddForce from giving an infinite or reversed velocity.
float safeMass(float m) {
    return std::max(m, 1e-7f);
}

}  // namespace

Rigidbody::~Rigidbody() {
    if (body_ && physics_) physics_->scene().rigidbodyDisabled(*this);
}

void Rigidbody::OnEnable() {
    physics_ = &world().service<PhysicsWorld>();
    physics_->scene().rigidbodyEnabled(*this);
}

void Rigidbody::OnDisable() {
    if (physics_) physics_->scene().rigidbodyDisabled(*this);
}

Vec3 Rigidbody::velocity() const {
    return body_ ? detail::fromBt(body_->object.getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
    // Masked with the constraints of this moment: with FreezePositionY set, (3, 5, 0) is stored as
    // (3, 0, 0).
    const Vec3 masked = Vec3::Scale(v, linearMask(constraints));
    if (!body_) {
        velocity_ = masked;
        return;
    }
    body_->object.setLinearVelocity(detail::toBt(masked));
    // A zero velocity does not wake the body, so stopping one that already sleeps leaves it
    // asleep.
    if (masked.sqrMagnitude() > 0) body_->object.activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? detail::fromBt(body_->object.getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    const Vec3 masked = Vec3::Scale(w, angularMask(constraints));
    if (!body_) {
        angularVelocity_ = masked;
        return;
    }
    body_->object.setAngularVelocity(detail::toBt(masked));
    if (masked.sqrMagnitude() > 0) body_->object.activate(true);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // Bullet divides a force by the mass, so an acceleration is multiplied by it first: 3
            // units/s² on mass 2 becomes a force of 6.
            const Vec3 f = mode == ForceMode::Force ? force : force * safeMass(mass);
            // A force has to wait for a body that is in the world, so until then it adds up in
            // pendingForce_, already scaled by mass.
            if (!body_ || !body_->inWorld) {
                pendingForce_ += f;
                return;
            }
            body_->object.applyCentralForce(detail::toBt(f));
            body_->object.activate();
            return;
        }
        case ForceMode::Impulse:
            // Going through setVelocity applies the frozen axes, wakes the body and also works
            // before a body exists. An impulse of 10 on mass 4 adds 2.5 units/s.
            setVelocity(velocity() + force / safeMass(mass));
            return;
        case ForceMode::VelocityChange:
            setVelocity(velocity() + force);
            return;
    }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (isKinematic) return;
    if (!body_) {
        // Without a body there is no inertia yet: treat the torque as a change of spin.
        if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
            angularVelocity_ += torque;
        return;
    }
    btRigidBody& o = body_->object;
    switch (mode) {
        case ForceMode::Force:
            o.applyTorque(detail::toBt(torque));
            o.activate();
            return;
        case ForceMode::Acceleration:
            // Summed on the body instead of being turned into a torque here, which would need the
            // inertia. The body must be queued as well for the scene to pick the sum up.
            body_->angularAcceleration += torque;
            physics_->scene().queueMove(*body_);
            return;
        case ForceMode::Impulse:
            o.applyTorqueImpulse(detail::toBt(torque));
            o.activate();
            return;
        case ForceMode::VelocityChange:
            // Replaces the spin through the setter, so frozen rotation axes are dropped here too.
            setAngularVelocity(angularVelocity() + torque);
            return;
    }
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!body_) {
        transform().setPosition(p);
        return;
    }
    // Only the target is stored, so a second call before the queue is handled replaces the first.
    // Rotation has its own flag, and both moves can wait together.
    body_->movePosition = true;
    body_->movePositionTo = p;
    physics_->scene().queueMove(*body_);
}

void Rigidbody::MoveRotation(const Quat& q) {
    if (!body_) {
        transform().setRotation(q);
        return;
    }
    body_->moveRotation = true;
    body_->moveRotationTo = q;
    physics_->scene().queueMove(*body_);
}

Vec3 Rigidbody::position() const {
    return transform().position();
}
Quat Rigidbody::rotation() const {
    return transform().rotation();
}
void Rigidbody::setPosition(const Vec3& p) {
    transform().setPosition(p);
}
void Rigidbody::setRotation(const Quat& q) {
    transform().setRotation(q);
}

Vec3 Rigidbody::centerOfMass() const {
    // A centre set by code wins over the computed one. With neither a set centre nor a body the
    // result is zero.
    if (centerOfMassSet_ || !body_) return centerOfMass_;
    const Vec3 s = transform().lossyScale();
    const Vec3 c = detail::fromBt(body_->com);
    // The body's centre includes the object's scale, which TransformPoint would apply again, so it
    // is divided out: 2 at scale 4 gives 0.5. An axis scaled to zero gives 0 instead of dividing
    // by zero.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(c.x, s.x), div(c.y, s.y), div(c.z, s.z)};
}

void Rigidbody::setCenterOfMass(const Vec3& localPoint) {
    centerOfMass_ = localPoint;
    // Needed beside the value, because a centre set to (0, 0, 0) must still override the one
    // computed from the colliders.
    centerOfMassSet_ = true;
    if (body_) physics_->scene().massChanged(*body_);
}

void Rigidbody::ResetCenterOfMass() {
    centerOfMassSet_ = false;
    centerOfMass_ = Vec3::zero();
    if (body_) physics_->scene().massChanged(*body_);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return transform().TransformPoint(centerOfMass());
}

bool Rigidbody::IsSleeping() const {
    return body_ && body_->inWorld && body_->object.getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (body_ && body_->kind == detail::PhysicsBody::Kind::Dynamic) body_->object.activate(true);
}

void Rigidbody::Sleep() {
    if (!body_ || body_->kind != detail::PhysicsBody::Kind::Dynamic) return;
    // Both velocities are cleared first, so a body woken later starts from rest instead of
    // resuming its old motion.
    body_->object.setLinearVelocity(btVector3(0, 0, 0));
    body_->object.setAngularVelocity(btVector3(0, 0, 0));
    body_->object.setActivationState(ISLAND_SLEEPING);
}

}  // namespace ew
