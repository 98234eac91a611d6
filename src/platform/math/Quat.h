#pragma once

#include "platform/math/Vec3.h"

namespace ew {

/// A rotation as a unit quaternion (x, y, z, w); the default is no rotation.
///
/// Rotations are left-handed: a positive angle about an axis turns clockwise when looking
/// along the axis. Positive about +X lowers the nose (forward tips toward −Y), positive about
/// +Y turns right (forward toward +X), positive about +Z rolls left (right toward +Y).
/// Euler angles are degrees (pitch x, yaw y, roll z) applied roll first, then pitch, then
/// yaw: Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
struct Quat {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    /// Identity.
    constexpr Quat() = default;
    /// Raw components; the caller is responsible for unit length.
    constexpr Quat(float xValue, float yValue, float zValue, float wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    /// No rotation.
    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    /// Rotation from Euler angles in degrees: roll z, then pitch x, then yaw y.
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    /// Euler(e.x, e.y, e.z).
    static Quat Euler(const Vec3& eulerDeg);
    /// Euler angles in degrees that give this rotation, each in [0, 360). Pitch is chosen in
    /// [−90, 90] (reported as [0, 90] or [270, 360)); at pitch ±90, where yaw and roll turn
    /// about the same axis, roll is reported as 0.
    Vec3 eulerAngles() const;

    /// Rotation of `angleDeg` degrees about `axis` (need not be unit length; a zero axis
    /// gives identity).
    static Quat AngleAxis(float angleDeg, const Vec3& axis);
    /// The angle in degrees (in [0, 360]) and unit axis of this rotation. Identity gives 0
    /// about +X.
    void ToAngleAxis(float& angleDeg, Vec3& axis) const;

    /// Rotation whose forward (+Z) is `forward` and whose up (+Y) is as close to `upwards` as
    /// possible. A zero `forward` gives identity; when `forward` and `upwards` are parallel,
    /// the result is the shortest turn from +Z to `forward`.
    static Quat LookRotation(const Vec3& forward, const Vec3& upwards = Vec3::up());
    /// Shortest rotation that turns direction `from` into direction `to` (identity if either
    /// is zero). Opposite directions turn 180° about an axis perpendicular to `from`.
    static Quat FromToRotation(const Vec3& from, const Vec3& to);

    /// Spherical interpolation along the shorter arc, t clamped to [0, 1].
    static Quat Slerp(const Quat& a, const Quat& b, float t);
    /// Spherical interpolation along the shorter arc, for any t.
    static Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
    /// Normalised linear interpolation along the shorter arc, t clamped to [0, 1]. Cheaper
    /// than Slerp; the angular speed is not constant.
    static Quat Lerp(const Quat& a, const Quat& b, float t);
    /// Normalised linear interpolation along the shorter arc, for any t.
    static Quat LerpUnclamped(const Quat& a, const Quat& b, float t);
    /// Rotate `from` toward `to` by at most `maxDegreesDelta` degrees (negative moves away).
    static Quat RotateTowards(const Quat& from, const Quat& to, float maxDegreesDelta);

    /// The opposite rotation (conjugate over squared length).
    static Quat Inverse(const Quat& q);
    /// Four-component dot product.
    static constexpr float Dot(const Quat& a, const Quat& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Angle in degrees, in [0, 180], of the rotation that turns `a` into `b`.
    static float Angle(const Quat& a, const Quat& b);
    /// `q` scaled to unit length; identity if `q` has no length.
    static Quat Normalize(const Quat& q);
    /// Make this quaternion unit length (identity if it has no length).
    void Normalize() { *this = Normalize(*this); }
    /// This quaternion scaled to unit length.
    Quat normalized() const { return Normalize(*this); }

    Vec3 right() const;    ///< where local +X points after this rotation
    Vec3 up() const;       ///< where local +Y points after this rotation
    Vec3 forward() const;  ///< where local +Z points after this rotation
};

/// Composition: (a * b) * v == a * (b * v); b is applied first.
Quat operator*(const Quat& a, const Quat& b);
/// `v` rotated by `q` (which should be unit length).
Vec3 operator*(const Quat& q, const Vec3& v);
/// True when a and b are the same rotation with the same sign, up to float noise
/// (Dot(a, b) > 1 − 1e-6). Note q and −q compare unequal though they rotate alike.
bool operator==(const Quat& a, const Quat& b);
/// Not ==.
bool operator!=(const Quat& a, const Quat& b);

}  // namespace ew
