/*
 * Length, angle, projection and smoothing operations of Vec3. They keep no state between calls;
 * SmoothDamp carries its motion in the caller's velocity, which has to be passed back in on the
 * next step. ProjectOnPlane and SignedAngle build on Project and Angle, so their degenerate cases
 * follow from those.
 */
#include "platform/math/Vec3.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace ew {

float Vec3::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

Vec3 Vec3::normalized() const {
    const float m = magnitude();
    if (m > 1e-5f) return *this / m;
    return zero();
}

float Vec3::Distance(const Vec3& a, const Vec3& b) {
    return (a - b).magnitude();
}

Vec3 Vec3::Lerp(const Vec3& a, const Vec3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vec3 Vec3::MoveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    const Vec3 toTarget = target - current;
    const float sqrDist = toTarget.sqrMagnitude();
    if (sqrDist == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + toTarget / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vec3 Vec3::ClampMagnitude(const Vec3& v, float maxLength) {
    if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

float Vec3::Angle(const Vec3& from, const Vec3& to) {
    // atan2 of |cross| and dot stays accurate for nearly parallel vectors, where acos does not.
    const float cross = Cross(from, to).magnitude();
    const float dot = Dot(from, to);
    if (cross == 0.0f && dot == 0.0f) return 0.0f;
    // The cross length is never negative, so atan2 stays within 0 to 180 degrees without fabs.
    return std::atan2(cross, dot) * Mathf::Rad2Deg;
}

float Vec3::SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vec3 Vec3::Project(const Vec3& v, const Vec3& onNormal) {
    const float sqrLen = Dot(onNormal, onNormal);
    // Dividing by the squared length lets onNormal have any length; a near-zero one gives zero, so
    // ProjectOnPlane then returns v unchanged.
    if (sqrLen < Mathf::Epsilon) return zero();
    return onNormal * (Dot(v, onNormal) / sqrLen);
}

Vec3 Vec3::ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    return v - Project(v, planeNormal);
}

Vec3 Vec3::Reflect(const Vec3& direction, const Vec3& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}

Vec3 Vec3::SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
    smoothTime = std::fmax(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqrLen = change.sqrMagnitude();
    // Shortening the offset caps the speed by pulling toward a nearer point, movedTarget; the
    // default infinite maxSpeed never gets here.
    if (sqrLen > maxChange * maxChange) change = change / std::sqrt(sqrLen) * maxChange;
    const Vec3 movedTarget = current - change;
    const Vec3 k = (velocity + omega * change) * deltaTime;
    // k must be computed first, since it needs the velocity from before this update.
    velocity = (velocity - omega * k) * e;
    Vec3 result = movedTarget + (change + k) * e;
    // Tests against the real target, not movedTarget; a positive dot means the step went past it.
    if (Dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = zero();
    }
    return result;
}

}  // namespace ew
