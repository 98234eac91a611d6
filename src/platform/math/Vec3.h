#pragma once

#include <cassert>
#include <limits>

#include "platform/math/Vec2.h"

namespace ew {

/// A 3D vector of floats: positions, directions, velocities, Euler angles in degrees.
/// The world is left-handed: +X right, +Y up, +Z forward.
/// Comparison with == is exact; use Distance or Mathf::Approximately for tolerance.
struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    /// (0, 0, 0).
    constexpr Vec3() = default;
    /// (x, y, z).
    constexpr Vec3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
    /// (v.x, v.y, z): a 2D point lifted into 3D.
    explicit constexpr Vec3(Vec2 v, float zValue = 0) : x(v.x), y(v.y), z(zValue) {}

    /// The origin, (1, 1, 1), and the six axis directions of the world.
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }

    /// (x, y), dropping z.
    constexpr Vec2 xy() const { return {x, y}; }
    /// (x, z): the ground-plane part of a world position or direction.
    constexpr Vec2 xz() const { return {x, z}; }

    /// Component 0 (x), 1 (y) or 2 (z); other indices are a programming error.
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    /// Mutable component `i`.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    /// Length of the vector.
    float magnitude() const;
    /// Squared length; cheaper than magnitude() for comparisons.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// This vector scaled to length 1, or zero if its length is 1e-5 or less.
    Vec3 normalized() const;
    /// Make this vector unit length (or zero, as normalized()).
    void Normalize() { *this = normalized(); }
    /// Multiply component-wise by `s` in place.
    constexpr void Scale(const Vec3& s) {
        x *= s.x;
        y *= s.y;
        z *= s.z;
    }

    /// Component-wise negation and in-place arithmetic (scalars for * and /).
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(const Vec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }

    /// a·b.
    static constexpr float Dot(const Vec3& a, const Vec3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    /// a × b by the usual component formula. In our left-handed world Cross(up, forward)
    /// is right, and Cross(forward, right) is up.
    static constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Euclidean distance between two points.
    static float Distance(const Vec3& a, const Vec3& b);
    /// a + (b − a)·t with t clamped to [0, 1].
    static Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
    /// a + (b − a)·t for any t.
    static constexpr Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    /// Step from `current` toward `target` by at most `maxDistanceDelta`, never past it.
    static Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta);
    /// `v` shortened to `maxLength` if it is longer.
    static Vec3 ClampMagnitude(const Vec3& v, float maxLength);
    /// Component-wise minimum.
    static constexpr Vec3 Min(const Vec3& a, const Vec3& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    /// Component-wise maximum.
    static constexpr Vec3 Max(const Vec3& a, const Vec3& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    /// Component-wise product.
    static constexpr Vec3 Scale(const Vec3& a, const Vec3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    /// Unsigned angle between two directions in degrees, in [0, 180]; 0 if either is zero.
    static float Angle(const Vec3& from, const Vec3& to);
    /// Angle(from, to), negative when turning from `from` to `to` is a negative rotation
    /// about `axis` (e.g. SignedAngle(forward, left, up) is −90).
    static float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
    /// The part of `v` along `onNormal` (zero if `onNormal` is zero).
    static Vec3 Project(const Vec3& v, const Vec3& onNormal);
    /// `v` with its part along `planeNormal` removed.
    static Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
    /// `direction` mirrored off a surface with unit normal `normal`.
    static Vec3 Reflect(const Vec3& direction, const Vec3& normal);

    /// The vector form of Mathf::SmoothDamp: the same spring on the whole vector, the speed
    /// limit applied to the length of the remaining distance, and overshoot detected when
    /// the step ends beyond the target along the approach direction (a dot product), in
    /// which case the result is the target and `velocity` becomes zero.
    static Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity,
                           float smoothTime, float deltaTime,
                           float maxSpeed = std::numeric_limits<float>::infinity());
};

/// Component-wise sum, difference, scaling by a scalar, and exact comparison.
constexpr Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vec3 operator*(const Vec3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vec3 operator*(float s, const Vec3& v) {
    return {v.x * s, v.y * s, v.z * s};
}
constexpr Vec3 operator/(const Vec3& v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}
constexpr bool operator==(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(const Vec3& a, const Vec3& b) {
    return !(a == b);
}

}  // namespace ew
