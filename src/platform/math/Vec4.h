#pragma once

#include <cassert>

#include "platform/math/Vec3.h"

namespace ew {

/// A 4D vector of floats: homogeneous points (w = 1) and directions (w = 0), shader data.
/// Comparison with == is exact.
struct Vec4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    /// (0, 0, 0, 0).
    constexpr Vec4() = default;
    /// (x, y, z, w).
    constexpr Vec4(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}
    /// (v.x, v.y, v.z, w): a point (w = 1) or a direction (w = 0).
    constexpr Vec4(const Vec3& v, float wValue) : x(v.x), y(v.y), z(v.z), w(wValue) {}

    static constexpr Vec4 zero() { return {0, 0, 0, 0}; }  ///< (0, 0, 0, 0)
    static constexpr Vec4 one() { return {1, 1, 1, 1}; }   ///< (1, 1, 1, 1)

    /// (x, y, z), dropping w without dividing by it.
    constexpr Vec3 xyz() const { return {x, y, z}; }

    /// Component 0 (x) to 3 (w); other indices are a programming error.
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }
    /// Mutable component `i`.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 4);
        return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
    }

    /// Length of the vector.
    float magnitude() const;
    /// Squared length; cheaper than magnitude() for comparisons.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    /// This vector scaled to length 1, or zero if its length is 1e-5 or less.
    Vec4 normalized() const;
    /// Make this vector unit length (or zero, as normalized()).
    void Normalize() { *this = normalized(); }

    /// Component-wise negation and in-place arithmetic (scalars for * and /).
    constexpr Vec4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vec4& operator+=(const Vec4& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    constexpr Vec4& operator-=(const Vec4& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        w -= o.w;
        return *this;
    }
    constexpr Vec4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr Vec4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }

    /// a·b over all four components.
    static constexpr float Dot(const Vec4& a, const Vec4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Euclidean distance between two points.
    static float Distance(const Vec4& a, const Vec4& b);
    /// a + (b − a)·t with t clamped to [0, 1].
    static Vec4 Lerp(const Vec4& a, const Vec4& b, float t);
    /// a + (b − a)·t for any t.
    static constexpr Vec4 LerpUnclamped(const Vec4& a, const Vec4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t};
    }
    /// Step from `current` toward `target` by at most `maxDistanceDelta`, never past it.
    static Vec4 MoveTowards(const Vec4& current, const Vec4& target, float maxDistanceDelta);
    /// `v` shortened to `maxLength` if it is longer.
    static Vec4 ClampMagnitude(const Vec4& v, float maxLength);
    /// Component-wise minimum.
    static constexpr Vec4 Min(const Vec4& a, const Vec4& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z,
                a.w < b.w ? a.w : b.w};
    }
    /// Component-wise maximum.
    static constexpr Vec4 Max(const Vec4& a, const Vec4& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z,
                a.w > b.w ? a.w : b.w};
    }
    /// Component-wise product.
    static constexpr Vec4 Scale(const Vec4& a, const Vec4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
};

/// Component-wise sum, difference, scaling by a scalar, and exact comparison.
constexpr Vec4 operator+(const Vec4& a, const Vec4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vec4 operator-(const Vec4& a, const Vec4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vec4 operator*(const Vec4& v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vec4 operator*(float s, const Vec4& v) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
constexpr Vec4 operator/(const Vec4& v, float s) {
    return {v.x / s, v.y / s, v.z / s, v.w / s};
}
constexpr bool operator==(const Vec4& a, const Vec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(const Vec4& a, const Vec4& b) {
    return !(a == b);
}

}  // namespace ew
