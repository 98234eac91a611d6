/*
 * Gives the maths tests tolerant comparisons and readable output for vectors and quaternions. Near
 * returns an AssertionResult, so EXPECT_TRUE can report the compared values instead of a bare
 * false. SameRotation builds on the Vec3 form of Near. All functions are inline because several
 * test sources may include the header.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"

namespace ew {

// Readable failure messages for our types (found by ADL from GoogleTest).
inline void PrintTo(const Vec2& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
inline void PrintTo(const Vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const Vec4& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline void PrintTo(const Quat& q, std::ostream* os) {
    *os << "Quat(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

// Compares each component by absolute difference, not by distance. The bound is inclusive, so a
// tolerance of 0 asks for equality, and a NaN component fails because its comparison is false.
inline ::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected,
                                       float tolerance = 1e-5f) {
    const Vec3 d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
           << tolerance << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Holds w to the same tolerance as the other components, which matters for clip-space vectors.
inline ::testing::AssertionResult Near(const Vec4& actual, const Vec4& expected,
                                       float tolerance = 1e-5f) {
    const Vec4 d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance &&
        std::fabs(d.w) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
           << ") is not within " << tolerance << " of (" << expected.x << ", " << expected.y << ", "
           << expected.z << ", " << expected.w << ")";
}

// Two rotations agree when they move the three axes to the same places. This ignores the
// sign of the quaternion, which is what matters to the game.
inline ::testing::AssertionResult SameRotation(const Quat& actual, const Quat& expected,
                                               float tolerance = 1e-5f) {
    for (const Vec3& axis : {Vec3::right(), Vec3::up(), Vec3::forward()}) {
        ::testing::AssertionResult r = Near(actual * axis, expected * axis, tolerance);
        // Stops at the first axis that differs and adds it to the message from Near, which shows
        // only where the axis ended up.
        if (!r) return r << " (rotating axis " << axis.x << ", " << axis.y << ", " << axis.z << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace ew
