#pragma once

#include <string_view>

#include "platform/physics/Collider.h"

namespace ew {

/// A capsule: a cylinder with hemispherical caps along one local axis.
class CapsuleCollider : public Collider {
    EW_COMPONENT(CapsuleCollider, Collider)
public:
    /// The local axis the capsule runs along.
    enum class Direction { X, Y, Z };

    Vec3 center;
    /// Radius of the caps and the body (scaled by the larger of the two scale
    /// components across the axis).
    float radius = 0.5f;
    /// End to end along the axis, caps included (scaled along the axis); a
    /// height below 2 × radius makes a sphere.
    float height = 2;
    Direction direction = Direction::Y;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("center", &CapsuleCollider::center, Range{-100000, 100000});
        f("radius", &CapsuleCollider::radius, Range{0.001, 10000});
        f("height", &CapsuleCollider::height, Range{0, 100000});
        f("direction", &CapsuleCollider::direction);
    }

    ColliderShape shape() const override;
};

template <>
struct EnumNames<CapsuleCollider::Direction> {
    static constexpr std::string_view names[] = {"X", "Y", "Z"};
};

}  // namespace ew
