#pragma once

#include "platform/physics/Collider.h"

namespace ew {

/// A sphere.
class SphereCollider : public Collider {
    EW_COMPONENT(SphereCollider, Collider)
public:
    Vec3 center;
    /// Scaled by the largest of the object's scale components.
    float radius = 0.5f;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("center", &SphereCollider::center, Range{-100000, 100000});
        f("radius", &SphereCollider::radius, Range{0.001, 10000});
    }

    ColliderShape shape() const override;
};

}  // namespace ew
