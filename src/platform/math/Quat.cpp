#include "platform/math/Quat.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace ew {
namespace {

Quat Scaled(const Quat& q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}
Quat Negated(const Quat& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

// The rotation whose columns are the given orthonormal axes. Branches on the largest
// diagonal term so the square root never sees a value near zero.
Quat FromBasis(const Vec3& r, const Vec3& u, const Vec3& f) {
    const float trace = r.x + u.y + f.z;
    Quat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        const float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        const float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        const float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return Quat::Normalize(q);
}

float WrapDegrees(float deg) {
    float a = std::fmod(deg, 360.0f);
    if (a < 0.0f) a += 360.0f;
    // -1e-6 + 360 rounds to 360 in float, which is outside [0, 360).
    if (a >= 360.0f) a = 0.0f;
    return a;
}

}  // namespace

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    const float hp = xDeg * Mathf::Deg2Rad * 0.5f;
    const float hy = yDeg * Mathf::Deg2Rad * 0.5f;
    const float hr = zDeg * Mathf::Deg2Rad * 0.5f;
    const float sp = std::sin(hp), cp = std::cos(hp);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sr = std::sin(hr), cr = std::cos(hr);
    // Yaw * Pitch * Roll multiplied out.
    return {cr * cy * sp + cp * sy * sr, cr * cp * sy - cy * sp * sr, cy * cp * sr - cr * sy * sp,
            cy * cp * cr + sy * sp * sr};
}

Quat Quat::Euler(const Vec3& eulerDeg) {
    return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z);
}

Vec3 Quat::eulerAngles() const {
    // For q = Yaw * Pitch * Roll with pitch in [-90, 90]:
    //   (w + x, y - z) ∝ (cos, sin) of (yaw - roll) / 2,  scaled by cos(p/2) + sin(p/2)
    //   (w - x, y + z) ∝ (cos, sin) of (yaw + roll) / 2,  scaled by cos(p/2) - sin(p/2)
    // Reading the angles from these pairs stays well conditioned right up to gimbal lock,
    // unlike asin of a matrix element.
    const float a = std::hypot(w + x, y - z);
    const float b = std::hypot(w - x, y + z);
    float halfDiff = std::atan2(y - z, w + x);
    float halfSum = std::atan2(y + z, w - x);
    // At pitch ±90 one pair vanishes and only yaw − roll (or yaw + roll) matters; put it all
    // into yaw so roll reads 0.
    const float lockThreshold = 1e-6f * (a + b);
    if (b <= lockThreshold)
        halfSum = halfDiff;
    else if (a <= lockThreshold)
        halfDiff = halfSum;
    const float pitch = Mathf::PI * 0.5f - 2.0f * std::atan2(b, a);
    return {WrapDegrees(pitch * Mathf::Rad2Deg), WrapDegrees((halfSum + halfDiff) * Mathf::Rad2Deg),
            WrapDegrees((halfSum - halfDiff) * Mathf::Rad2Deg)};
}

Quat Quat::AngleAxis(float angleDeg, const Vec3& axis) {
    const float len = axis.magnitude();
    if (len < 1e-6f) return identity();
    const float half = angleDeg * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half) / len;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void Quat::ToAngleAxis(float& angleDeg, Vec3& axis) const {
    const Quat q = Normalize(*this);
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    angleDeg = 2.0f * std::atan2(s, q.w) * Mathf::Rad2Deg;
    if (s < 1e-7f) {
        axis = Vec3::right();
        return;
    }
    axis = Vec3(q.x / s, q.y / s, q.z / s);
}

Quat Quat::LookRotation(const Vec3& forward, const Vec3& upwards) {
    const Vec3 f = forward.normalized();
    if (f == Vec3::zero()) return identity();
    const Vec3 r = Vec3::Cross(upwards.normalized(), f);
    const float rLen = r.magnitude();
    if (rLen < 1e-5f) return FromToRotation(Vec3::forward(), f);
    const Vec3 right = r / rLen;
    return FromBasis(right, Vec3::Cross(f, right), f);
}

Quat Quat::FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = from.normalized();
    const Vec3 b = to.normalized();
    if (a == Vec3::zero() || b == Vec3::zero()) return identity();
    const float d = Vec3::Dot(a, b);
    if (d < -0.999999f) {
        Vec3 axis = Vec3::Cross(Vec3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::Cross(Vec3::up(), a);
        axis.Normalize();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    // Half-way quaternion: (a × b, 1 + a·b) normalised has half the angle between a and b.
    const Vec3 c = Vec3::Cross(a, b);
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quat Quat::SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    float cosTheta = Dot(a, b);
    Quat end = b;
    if (cosTheta < 0.0f) {
        cosTheta = -cosTheta;
        end = Negated(b);
    }
    float wa = 1.0f - t;
    float wb = t;
    // Nearly equal rotations: sin(theta) is too small to divide by, and the arc is straight.
    if (cosTheta < 0.9995f) {
        const float theta = std::acos(std::min(cosTheta, 1.0f));
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Normalize({a.x * wa + end.x * wb, a.y * wa + end.y * wb, a.z * wa + end.z * wb,
                      a.w * wa + end.w * wb});
}

Quat Quat::Lerp(const Quat& a, const Quat& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quat Quat::LerpUnclamped(const Quat& a, const Quat& b, float t) {
    const Quat end = Dot(a, b) < 0.0f ? Negated(b) : b;
    const float wa = 1.0f - t;
    return Normalize(
        {a.x * wa + end.x * t, a.y * wa + end.y * t, a.z * wa + end.z * t, a.w * wa + end.w * t});
}

Quat Quat::RotateTowards(const Quat& from, const Quat& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quat Quat::Inverse(const Quat& q) {
    const float n = Dot(q, q);
    if (n < Mathf::Epsilon) return identity();
    return Scaled({-q.x, -q.y, -q.z, q.w}, 1.0f / n);
}

float Quat::Angle(const Quat& a, const Quat& b) {
    // Angle of the relative rotation from its vector and scalar parts: exact for tiny angles,
    // where 2·acos(dot) loses everything to rounding.
    const Quat rel = Inverse(a) * b;
    const float s = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    return 2.0f * std::atan2(s, std::fabs(rel.w)) * Mathf::Rad2Deg;
}

Quat Quat::Normalize(const Quat& q) {
    const float len = std::sqrt(Dot(q, q));
    if (len < Mathf::Epsilon) return identity();
    return Scaled(q, 1.0f / len);
}

Vec3 Quat::right() const {
    return *this * Vec3::right();
}
Vec3 Quat::up() const {
    return *this * Vec3::up();
}
Vec3 Quat::forward() const {
    return *this * Vec3::forward();
}

Quat operator*(const Quat& a, const Quat& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(const Quat& q, const Vec3& v) {
    // v' = v + 2w(q×v) + 2 q×(q×v), with q the vector part: fewer products than q v q*.
    const Vec3 u(q.x, q.y, q.z);
    const Vec3 t = 2.0f * Vec3::Cross(u, v);
    return v + q.w * t + Vec3::Cross(u, t);
}

bool operator==(const Quat& a, const Quat& b) {
    return Quat::Dot(a, b) > 1.0f - 1e-6f;
}
bool operator!=(const Quat& a, const Quat& b) {
    return !(a == b);
}

}  // namespace ew
