/*
 * Square-root, clamping and angle operations of Vec2; magnitude() feeds normalized(), which
 * ClampMagnitude uses to keep a vector's direction while changing its length.
 */
#include "platform/math/Vec2.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace ew {

float Vec2::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

Vec2 Vec2::normalized() const {
    const float m = magnitude();
    if (m > 1e-5f) return *this / m;
    return zero();
}

float Vec2::Distance(Vec2 a, Vec2 b) {
    return (a - b).magnitude();
}

Vec2 Vec2::Lerp(Vec2 a, Vec2 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vec2 Vec2::MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
    const Vec2 toTarget = target - current;
    const float sqrDist = toTarget.sqrMagnitude();
    // Equal points return before the division by length below. A negative delta skips the arrival
    // test and steps away from the target: (0, 0) toward (3, 4) by -5 gives about (-3, -4).
    if (sqrDist == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + toTarget / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vec2 Vec2::ClampMagnitude(Vec2 v, float maxLength) {
    if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

float Vec2::Angle(Vec2 from, Vec2 to) {
    // atan2 of cross and dot stays accurate for nearly parallel vectors, where acos does not.
    const float cross = from.x * to.y - from.y * to.x;
    const float dot = Dot(from, to);
    if (cross == 0.0f && dot == 0.0f) return 0.0f;
    return std::fabs(std::atan2(cross, dot)) * Mathf::Rad2Deg;
}

float Vec2::SignedAngle(Vec2 from, Vec2 to) {
    // The cross product is positive when `to` lies counter-clockwise of `from`: (1, 0) to (0, 1)
    // gives 1, hence +90.
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

}  // namespace ew
