#pragma once

#include <cassert>

namespace ew {

/// A 2D vector of floats: screen and UI positions, stick input, ground-plane offsets.
/// Comparison with == is exact; use Distance or Mathf::Approximately for tolerance.
struct Vec2 {
    float x = 0;
    float y = 0;

    /// (0, 0).
    constexpr Vec2() = default;
    /// (x, y).
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    static constexpr Vec2 zero() { return {0, 0}; }   ///< (0, 0)
    static constexpr Vec2 one() { return {1, 1}; }    ///< (1, 1)
    static constexpr Vec2 up() { return {0, 1}; }     ///< +Y
    static constexpr Vec2 down() { return {0, -1}; }  ///< −Y
    static constexpr Vec2 right() { return {1, 0}; }  ///< +X
    static constexpr Vec2 left() { return {-1, 0}; }  ///< −X

    /// Component 0 (x) or 1 (y); other indices are a programming error.
    constexpr float operator[](int i) const {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }
    /// Mutable component `i`.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 2);
        return i == 0 ? x : y;
    }

    /// Length of the vector.
    float magnitude() const;
    /// Squared length; cheaper than magnitude() for comparisons.
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    /// This vector scaled to length 1, or zero if its length is 1e-5 or less.
    Vec2 normalized() const;
    /// Make this vector unit length (or zero, as normalized()).
    void Normalize() { *this = normalized(); }

    /// Component-wise negation and in-place arithmetic (scalars for * and /).
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr Vec2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }

    /// a·b.
    static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    /// Euclidean distance between two points.
    static float Distance(Vec2 a, Vec2 b);
    /// a + (b − a)·t with t clamped to [0, 1].
    static Vec2 Lerp(Vec2 a, Vec2 b, float t);
    /// a + (b − a)·t for any t.
    static constexpr Vec2 LerpUnclamped(Vec2 a, Vec2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    /// Step from `current` toward `target` by at most `maxDistanceDelta`, never past it.
    static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta);
    /// `v` shortened to `maxLength` if it is longer.
    static Vec2 ClampMagnitude(Vec2 v, float maxLength);
    /// Component-wise minimum.
    static constexpr Vec2 Min(Vec2 a, Vec2 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
    }
    /// Component-wise maximum.
    static constexpr Vec2 Max(Vec2 a, Vec2 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
    }
    /// Component-wise product.
    static constexpr Vec2 Scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    /// `v` turned 90° counter-clockwise (x right, y up).
    static constexpr Vec2 Perpendicular(Vec2 v) { return {-v.y, v.x}; }
    /// Unsigned angle between two directions in degrees, in [0, 180]; 0 if either is zero.
    static float Angle(Vec2 from, Vec2 to);
    /// Angle from `from` to `to` in degrees, positive counter-clockwise, in [−180, 180].
    static float SignedAngle(Vec2 from, Vec2 to);
};

/// Component-wise sum, difference, scaling by a scalar, and exact comparison.
constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vec2 operator*(Vec2 v, float s) {
    return {v.x * s, v.y * s};
}
constexpr Vec2 operator*(float s, Vec2 v) {
    return {v.x * s, v.y * s};
}
constexpr Vec2 operator/(Vec2 v, float s) {
    return {v.x / s, v.y / s};
}
constexpr bool operator==(Vec2 a, Vec2 b) {
    return a.x == b.x && a.y == b.y;
}
constexpr bool operator!=(Vec2 a, Vec2 b) {
    return !(a == b);
}

}  // namespace ew
