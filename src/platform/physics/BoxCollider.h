#pragma once

#include "platform/physics/Collider.h"

namespace ew {

/// A box, axis-aligned in its object's local frame.
class BoxCollider : public Collider {
    EW_COMPONENT(BoxCollider, Collider)
public:
    /// Centre of the box in the local frame.
    Vec3 center;
    /// Edge lengths in the local frame (scaled by the object).
    Vec3 size{1, 1, 1};

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("center", &BoxCollider::center, Range{-100000, 100000});
        f("size", &BoxCollider::size, Range{0.001, 100000});
    }

    ColliderShape shape() const override;
};

}  // namespace ew
