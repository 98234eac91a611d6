#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vec3.h"

namespace ew {

class PhysicsWorld;
class Rigidbody;
struct Heightmap;
struct TriangleMesh;

namespace detail {
struct ColliderRecord;
class PhysicsScene;
}  // namespace detail

/// What a collider's shape is, in its object's local frame (engine internal:
/// the physics layer builds its shapes from this).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh, Terrain };
    Kind kind = Kind::Box;
    Vec3 center;
    Vec3 size{1, 1, 1};   // box
    float radius = 0.5f;  // sphere, capsule
    float height = 2;     // capsule: end to end, caps included
    int axis = 1;         // capsule: 0 X, 1 Y, 2 Z
    const TriangleMesh* mesh = nullptr;
    const Heightmap* heightmap = nullptr;
};

/// The base of every collider. A collider takes part in physics while it is
/// enabled on an active object: it belongs to the nearest Rigidbody on its
/// object or an ancestor (several colliders of one body form a compound, each
/// keeping its own identity in hits and contacts); without one it is a static
/// body. Its layer is its object's layer.
///
/// Changes to the designer fields take effect at the next physics step.
class Collider : public Component {
    EW_COMPONENT(Collider, Component)
public:
    /// A trigger does not push: it only reports OnTriggerEnter to both objects.
    bool isTrigger = false;
    /// Surface friction; a contact uses the mean of both sides (of the first
    /// collider of a compound body).
    float friction = 0.6f;
    /// Restitution in [0, 1]; a contact uses the mean of both sides.
    float bounciness = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("isTrigger", &Collider::isTrigger);
        f("friction", &Collider::friction, Range{0, 100});
        f("bounciness", &Collider::bounciness, Range{0, 1});
    }

    Collider() = default;
    ~Collider() override;

    void OnEnable() override;
    void OnDisable() override;

    /// The rigid body this collider moves with, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;
    /// True while the collider is part of the physics world.
    bool registered() const { return record_ != nullptr; }

    /// The shape in local terms (engine internal; cheap, called every step).
    virtual ColliderShape shape() const = 0;
    /// What the shape's mesh or heightmap pointer points into, kept alive while
    /// the physics layer uses it (engine internal).
    virtual std::shared_ptr<const void> shapeData() const { return nullptr; }

private:
    friend class detail::PhysicsScene;
    detail::ColliderRecord* record_ = nullptr;
    PhysicsWorld* physics_ = nullptr;
};

}  // namespace ew
