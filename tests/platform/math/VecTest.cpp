/*
 * Checks the vector types, mainly Vec3, with spot checks that Vec2 and Vec4 follow the same rules.
 * The tests cover handedness, normalising, angles, projection, stepping, interpolation and
 * component access, each with small hand-worked values. They share no state. Near is used mostly
 * where rounding may enter, and EXPECT_EQ where the result should come out as written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MathTestUtil.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"

namespace ew {
namespace {

TEST(Vec3Basis, CrossFollowsTheLeftHandedAxes) {
    // Going round the cycle up, forward, right, the product of two neighbours is the third.
    // Swapping the operands flips the sign, as the last line shows with left.
    EXPECT_EQ(Vec3::Cross(Vec3::up(), Vec3::forward()), Vec3::right());
    EXPECT_EQ(Vec3::Cross(Vec3::forward(), Vec3::right()), Vec3::up());
    EXPECT_EQ(Vec3::Cross(Vec3::right(), Vec3::up()), Vec3::forward());
    EXPECT_EQ(Vec3::Cross(Vec3::forward(), Vec3::up()), Vec3::left());
}

TEST(Vec3Normalize, ShortVectorsBecomeZero) {
    struct Case {
        Vec3 input;
        Vec3 expected;
    };
    // Vectors too short to have a reliable direction become zero instead of being blown up to unit
    // length. The cutoff lies somewhere between 1e-6 and 2e-5.
    const std::vector<Case> cases = {
        {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{0, 0, -7}, {0, 0, -1}}, {{2e-5f, 0, 0}, {1, 0, 0}},
        {{1e-6f, 0, 0}, {0, 0, 0}},   {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(c.input.normalized(), c.expected)) << c.input.x;
        // The in-place form must agree with the one that returns a copy, cutoff included.
        Vec3 v = c.input;
        v.Normalize();
        EXPECT_EQ(v, c.input.normalized());
    }
    EXPECT_EQ(Vec2(1e-6f, 0).normalized(), Vec2::zero());
    EXPECT_EQ(Vec2(0, 5).normalized(), Vec2(0, 1));
    EXPECT_EQ(Vec4(0, 0, 0, 1e-6f).normalized(), Vec4::zero());
    EXPECT_EQ(Vec4(0, 0, 0, 2).normalized(), Vec4(0, 0, 0, 1));
}

TEST(Vec3Angle, UnsignedAndSignedAboutAnAxis) {
    struct Case {
        Vec3 from, to, axis;
        float angle, signedAngle;
    };
    // The axis only decides the sign, never the size. Opposite vectors have a zero cross product
    // and so no side, and count as +180. In the 1e-4 row the cosine rounds to 1 in float, so acos
    // would return 0 instead of 0.0057°. A zero vector gives 0.
    const std::vector<Case> cases = {
        // Turning right about up is positive, as for rotations.
        {Vec3::forward(), Vec3::right(), Vec3::up(), 90, 90},
        {Vec3::forward(), Vec3::left(), Vec3::up(), 90, -90},
        {Vec3::forward(), Vec3::down(), Vec3::right(), 90, 90},
        {Vec3::forward(), {1, 0, 1}, Vec3::up(), 45, 45},
        {Vec3::forward(), Vec3::back(), Vec3::up(), 180, 180},
        {{1, 2, 3}, {2, 4, 6}, Vec3::up(), 0, 0},
        {{1, 0, 0}, {1, 1e-4f, 0}, Vec3::forward(), 0.005729578f, 0.005729578f},
        {Vec3::zero(), Vec3::up(), Vec3::up(), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vec3::Angle(c.from, c.to), c.angle, 1e-4f);
        EXPECT_NEAR(Vec3::SignedAngle(c.from, c.to, c.axis), c.signedAngle, 1e-4f);
    }
    // In two dimensions the turn from +x to +y is the positive one.
    EXPECT_NEAR(Vec2::SignedAngle({1, 0}, {0, 1}), 90, 1e-4f);
    EXPECT_NEAR(Vec2::SignedAngle({0, 1}, {1, 0}), -90, 1e-4f);
}

TEST(Vec3Projection, ProjectPlaneAndReflect) {
    const Vec3 v(3, 4, 5);
    // The length of the target vector must cancel out: 40 / 100 of (0, 10, 0) is (0, 4, 0). On (1,
    // 1, 0) the factor is 7 / 2 = 3.5.
    EXPECT_TRUE(Near(Vec3::Project(v, {0, 10, 0}), {0, 4, 0}));
    EXPECT_TRUE(Near(Vec3::Project(v, {1, 1, 0}), {3.5f, 3.5f, 0}));
    // Projecting onto nothing would divide by a zero squared length; the answer is zero.
    EXPECT_EQ(Vec3::Project(v, Vec3::zero()), Vec3::zero());
    EXPECT_TRUE(Near(Vec3::ProjectOnPlane(v, {0, 2, 0}), {3, 0, 5}));
    // A ball falling at 45° onto the ground bounces up at 45°.
    EXPECT_TRUE(Near(Vec3::Reflect({1, -1, 0}, Vec3::up()), {1, 1, 0}));
    // Reflection subtracts twice the part along the normal. Here that part is -2, so 4 times back
    // is added to (0, 0, 2), giving (0, 0, -2).
    EXPECT_TRUE(Near(Vec3::Reflect({0, 0, 2}, Vec3::back()), {0, 0, -2}));
}

TEST(Vec3Motion, MoveTowardsAndClampMagnitudeNeverOvershoot) {
    struct Case {
        Vec3 current, target;
        float maxDelta;
        Vec3 expected;
    };
    // The step is a length, not a limit per axis: (0, 6, 8) is 10 away, so a step of 5 covers half
    // of each component. A step that equals or exceeds the distance returns the target, and a
    // distance of zero must not be divided by.
    const std::vector<Case> cases = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{0, 0, 0}, {3, 4, 0}, 10, {3, 4, 0}},
        {{0, 0, 0}, {3, 4, 0}, 5, {3, 4, 0}},
        {{1, 1, 1}, {1, 1, 1}, 2, {1, 1, 1}},
        {{0, 0, 0}, {0, 6, 8}, 5, {0, 3, 4}},
        // A negative step backs away.
        {{0, 0, 0}, {10, 0, 0}, -2, {-2, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Vec3::MoveTowards(c.current, c.target, c.maxDelta), c.expected));
    }
    EXPECT_TRUE(Near(Vec3::ClampMagnitude({0, 6, 8}, 5), {0, 3, 4}));
    // A vector exactly at the limit comes back unchanged.
    EXPECT_EQ(Vec3::ClampMagnitude({0, 3, 4}, 5), Vec3(0, 3, 4));
    EXPECT_EQ(Vec2::MoveTowards({0, 0}, {0, 10}, 4), Vec2(0, 4));
    EXPECT_EQ(Vec2::ClampMagnitude({6, 8}, 5), Vec2(3, 4));
}

TEST(Vec3Lerp, ClampedAndUnclamped) {
    // The difference is (10, 10, 8), so t = 0.25 adds (2.5, 2.5, 2) to a. The clamped form holds t
    // to 0..1, while the unclamped one goes on past b.
    const Vec3 a(0, 10, -4), b(10, 20, 4);
    EXPECT_EQ(Vec3::Lerp(a, b, 0.25f), Vec3(2.5f, 12.5f, -2));
    EXPECT_EQ(Vec3::Lerp(a, b, 2), b);
    EXPECT_EQ(Vec3::Lerp(a, b, -1), a);
    EXPECT_EQ(Vec3::LerpUnclamped(a, b, 2), Vec3(20, 30, 12));
    EXPECT_EQ(Vec2::Lerp({0, 0}, {4, 8}, 1.5f), Vec2(4, 8));
    // The empty braces stand for a zero vector, so the result is half of the second one.
    EXPECT_EQ(Vec4::Lerp({}, {4, 8, 0, 1}, 0.5f), Vec4(2, 4, 0, 0.5f));
}

TEST(Vec3Components, IndexingMinMaxScaleAndConversions) {
    Vec3 v(1, -2, 3);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], -2.0f);
    EXPECT_EQ(v[2], 3.0f);
    // Indexing returns a reference, so writing through it changes the named component.
    v[1] = 5;
    EXPECT_EQ(v.y, 5.0f);
    EXPECT_EQ(Vec3::Min({1, 5, -3}, {2, 4, -4}), Vec3(1, 4, -4));
    EXPECT_EQ(Vec3::Max({1, 5, -3}, {2, 4, -4}), Vec3(2, 5, -3));
    EXPECT_EQ(Vec3::Scale({1, 2, 3}, {4, 5, 6}), Vec3(4, 10, 18));
    Vec3 s(1, 2, 3);
    // The member Scale multiplies in place, while the static one above returns a new vector.
    s.Scale({2, 2, -1});
    EXPECT_EQ(s, Vec3(2, 4, -3));
    EXPECT_EQ(Vec3(Vec2(1, 2), 3), Vec3(1, 2, 3));
    EXPECT_EQ(Vec3(1, 2, 3).xy(), Vec2(1, 2));
    EXPECT_EQ(Vec3(1, 2, 3).xz(), Vec2(1, 3));
    EXPECT_EQ(Vec4(Vec3(1, 2, 3), 1).xyz(), Vec3(1, 2, 3));
    EXPECT_EQ(Vec4(1, 2, 3, 4)[3], 4.0f);
    EXPECT_FLOAT_EQ(Vec3::Distance({1, 1, 1}, {4, 5, 1}), 5);
    EXPECT_FLOAT_EQ(Vec3(2, 3, 6).magnitude(), 7);
}

}  // namespace
}  // namespace ew
