#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace ew {

class PhysicsWorld;
namespace detail {
struct PhysicsBody;
class PhysicsScene;
}  // namespace detail

/// How AddForce's vector is applied.
enum class ForceMode : std::uint8_t {
    Force,           ///< units·mass/s², over the next step
    Acceleration,    ///< units/s² whatever the mass, over the next step
    Impulse,         ///< units·mass/s, at once
    VelocityChange,  ///< units/s whatever the mass, at once
};

/// Axes a body may not move along or turn about (world axes). In content: a
/// list of names, e.g. "constraints": ["FreezeRotationX", "FreezeRotationZ"],
/// or the groups "FreezePosition", "FreezeRotation", "FreezeAll".
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                             static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) &
                                             static_cast<std::uint32_t>(b));
}
constexpr bool Has(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flags)) ==
           static_cast<std::uint32_t>(flags);
}

/// Puts its object under the physics world's control. The colliders on the
/// object and on its children (down to the next Rigidbody) form the body's
/// shape. After every physics step a dynamic body writes its pose to the
/// object's transform; moving the transform by code teleports the body (a
/// kinematic body follows its transform and pushes dynamic ones).
///
/// The designer fields below may be changed at any time; they take effect at the
/// next physics step. Velocities, forces and moves act at once on the body.
class Rigidbody : public Component {
    EW_COMPONENT(Rigidbody, Component)
public:
    float mass = 1;
    /// Linear damping: the velocity is divided by (1 + drag × step) every step.
    float drag = 0;
    /// The same for the angular velocity.
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// Moved only by code (transform, MovePosition, MoveRotation); never by forces or contacts.
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("mass", &Rigidbody::mass, Range{0.0001, 1000000});
        f("drag", &Rigidbody::drag, Range{0, 100000});
        f("angularDrag", &Rigidbody::angularDrag, Range{0, 100000});
        f("useGravity", &Rigidbody::useGravity);
        f("isKinematic", &Rigidbody::isKinematic);
        f("constraints", &Rigidbody::constraints);
    }

    Rigidbody() = default;
    ~Rigidbody() override;

    void OnEnable() override;
    void OnDisable() override;

    // --- motion ---
    /// Linear velocity of the centre of mass, units/s. Setting it wakes the body;
    /// components along frozen axes are dropped.
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    /// Angular velocity in radians per second about world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);

    /// Add a force at the centre of mass. Ignored by kinematic bodies.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Add a torque (world axes). Ignored by kinematic bodies.
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    /// Move to `position` at the next step: a kinematic body sweeps there (pushing
    /// what is in the way), a dynamic one is placed there.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    /// The object's position and rotation as the body sees them; setting them
    /// teleports the body and its object at once.
    Vec3 position() const;
    Quat rotation() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);

    // --- mass distribution ---
    /// Centre of mass in the object's local frame. By default it follows the
    /// colliders (the volume-weighted mean of their centres); once set it stays.
    Vec3 centerOfMass() const;
    void setCenterOfMass(const Vec3& localPoint);
    /// Go back to the centre of mass computed from the colliders.
    void ResetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // --- sleeping ---
    /// A body that has been nearly still for a while sleeps until something touches or moves it.
    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

private:
    friend class detail::PhysicsScene;
    detail::PhysicsBody* body_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
    // Kept for a body that does not exist yet (not enabled, or built at the next sync).
    Vec3 velocity_;
    Vec3 angularVelocity_;
    Vec3 pendingForce_;  // mass-scaled force for the next step
    Vec3 pendingTorque_;
    Vec3 centerOfMass_;
    bool centerOfMassSet_ = false;
};

}  // namespace ew
