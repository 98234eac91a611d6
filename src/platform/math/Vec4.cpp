/*
 * Length, interpolation and stepping operations of Vec4; magnitude() underlies normalized() and
 * Distance, and normalized() in turn serves ClampMagnitude.
 */
#include "platform/math/Vec4.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace ew {

float Vec4::magnitude() const {
    return std::sqrt(sqrMagnitude());
}

Vec4 Vec4::normalized() const {
    const float m = magnitude();
    // Lengths of 1e-5 or less give zero() instead of a division by almost nothing.
    if (m > 1e-5f) return *this / m;
    return zero();
}

float Vec4::Distance(const Vec4& a, const Vec4& b) {
    return (a - b).magnitude();
}

Vec4 Vec4::Lerp(const Vec4& a, const Vec4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vec4 Vec4::MoveTowards(const Vec4& current, const Vec4& target, float maxDistanceDelta) {
    const Vec4 toTarget = target - current;
    const float sqrDist = toTarget.sqrMagnitude();
    // Comparing squares puts off the square root until a partial step is needed; returning target
    // itself makes arrival exact.
    if (sqrDist == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + toTarget / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vec4 Vec4::ClampMagnitude(const Vec4& v, float maxLength) {
    if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

}  // namespace ew
