#pragma once

// Engine internal: conversions between our maths and Bullet's. Both use the
// same axes and the same quaternion algebra, so values map one to one.

#include <LinearMath/btTransform.h>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace ew::detail {

inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform toBt(const Vec3& p, const Quat& q) {
    return btTransform(toBt(q), toBt(p));
}

}  // namespace ew::detail
