/*
 * Pins down the behaviour of Quat: its sign convention, composition order, Euler conversion, look
 * and from-to construction, interpolation, inverse, equality and normalising. The tests are
 * independent and share only the constant kHalfSqrt2; most run a table of cases through one loop,
 * with a label on failures. The early tests fix which way AngleAxis turns and that the right
 * factor of a product acts first, and later ones build their expected values from those two facts.
 * Results are mostly compared as rotated vectors or through SameRotation, because q and -q are one
 * rotation while operator== tells them apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "MathTestUtil.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"

namespace ew {
namespace {

// Sine and cosine of 45°. It serves both as a component of a unit diagonal and as the half-angle
// term of a 90° quaternion, whose w and axis part are each about 0.7071.
const float kHalfSqrt2 = std::sqrt(0.5f);

// Left-handed: a positive turn about an axis is clockwise looking along it.
TEST(QuatConventions, PositiveRotationsAreClockwiseLookingAlongTheAxis) {
    struct Case {
        std::string name;
        Quat rotation;
        Vec3 input;
        Vec3 expected;
    };
    // Quarter turns map one basis axis exactly onto another, so a flipped sign shows up as the
    // opposite axis instead of a small error. The axis of length 7 must give the same turn as a
    // unit one.
    const std::vector<Case> cases = {
        {"AngleAxis +90 about right lowers the nose", Quat::AngleAxis(90, Vec3::right()),
         Vec3::forward(), Vec3::down()},
        {"AngleAxis +90 about right tips up toward forward", Quat::AngleAxis(90, Vec3::right()),
         Vec3::up(), Vec3::forward()},
        {"AngleAxis +90 about up turns right", Quat::AngleAxis(90, Vec3::up()), Vec3::forward(),
         Vec3::right()},
        {"AngleAxis +90 about forward rolls left", Quat::AngleAxis(90, Vec3::forward()),
         Vec3::right(), Vec3::up()},
        {"AngleAxis -90 about up turns left", Quat::AngleAxis(-90, Vec3::up()), Vec3::forward(),
         Vec3::left()},
        {"AngleAxis with a long axis", Quat::AngleAxis(90, Vec3(0, 7, 0)), Vec3::forward(),
         Vec3::right()},
        {"Euler pitch +90", Quat::Euler(90, 0, 0), Vec3::forward(), Vec3::down()},
        {"Euler yaw +90", Quat::Euler(0, 90, 0), Vec3::forward(), Vec3::right()},
        {"Euler roll +90", Quat::Euler(0, 0, 90), Vec3::right(), Vec3::up()},
        {"Euler from a vector", Quat::Euler(Vec3(0, 90, 0)), Vec3::forward(), Vec3::right()},
        // Roll first, then pitch, then yaw: the roll turns right into up, the pitch tips up
        // onto forward, and the yaw swings forward to the right.
        {"Euler applies roll, pitch, then yaw", Quat::Euler(90, 90, 90), Vec3::right(),
         Vec3::right()},
        {"Euler applies roll, pitch, then yaw (forward)", Quat::Euler(90, 90, 90), Vec3::forward(),
         Vec3::down()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(c.rotation * c.input, c.expected)) << c.name;
    }
}

TEST(QuatConventions, EulerIsYawTimesPitchTimesRoll) {
    // Each vector holds pitch in x, yaw in y and roll in z, in degrees. The set includes a yaw
    // beyond 180° and a pitch close to 90°.
    const std::vector<Vec3> angles = {{30, 45, 60}, {-70, 200, 15}, {89, -33, 120}, {0, 0, 0}};
    for (const Vec3& e : angles) {
        // The rightmost factor acts first, so this reads roll, pitch, yaw from right to left.
        // Reordering the factors gives another rotation for every row but the zero one.
        const Quat composed = Quat::AngleAxis(e.y, Vec3::up()) *
                              Quat::AngleAxis(e.x, Vec3::right()) *
                              Quat::AngleAxis(e.z, Vec3::forward());
        EXPECT_TRUE(SameRotation(Quat::Euler(e), composed)) << e.x << ", " << e.y << ", " << e.z;
    }
}

TEST(QuatComposition, ProductAppliesTheRightOperandFirst) {
    // Two turns about unrelated axes do not commute, so swapping the operands cannot pass by
    // accident.
    const Quat a = Quat::AngleAxis(35, Vec3(1, 2, -1));
    const Quat b = Quat::Euler(-20, 110, 5);
    for (const Vec3& v : {Vec3(1, 0, 0), Vec3(0.3f, -2, 5)}) {
        EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
    }
    // Turning right and then pitching down about the world's right axis differs from the
    // other order, which catches a product written backwards.
    const Quat yaw = Quat::AngleAxis(90, Vec3::up());
    const Quat pitch = Quat::AngleAxis(90, Vec3::right());
    // Yaw acts first and takes forward to right; the pitch then turns about that same right axis
    // and leaves it alone. In the next check pitch takes forward to down, which the yaw about up
    // cannot move.
    EXPECT_TRUE(Near((pitch * yaw) * Vec3::forward(), Vec3::right()));
    EXPECT_TRUE(Near((yaw * pitch) * Vec3::forward(), Vec3::down()));
}

TEST(QuatEuler, RoundTripsGiveTheSameRotation) {
    struct Case {
        Vec3 angles;
        // Where this is empty, only the ranges and the round trip are checked, not the particular
        // angles.
        std::optional<Vec3> expectedEuler;  // when the decomposition is unique or fixed by us
    };
    // Angles outside the reported ranges come back as an equivalent triple. A yaw of 735 drops two
    // turns to 15. A pitch p past 90 becomes 180 - p with yaw and roll each turned by 180, so
    // (180, 0, 0) reads (0, 180, 180). At the poles (90, 30, 20) gives yaw 30 - 20 = 10, and (-90,
    // 30, 20) gives 30 + 20 = 50 with the pitch written as 270.
    const std::vector<Case> cases = {
        {{0, 0, 0}, Vec3(0, 0, 0)},
        {{30, 45, 60}, Vec3(30, 45, 60)},
        {{-30, 0, 0}, Vec3(330, 0, 0)},
        {{10, -90, -45}, Vec3(10, 270, 315)},
        {{0, 720 + 15, 370}, Vec3(0, 15, 10)},
        {{180, 0, 0}, Vec3(0, 180, 180)},
        {{45, 180, 0}, std::nullopt},
        {{89, 30, 20}, Vec3(89, 30, 20)},
        {{89.99f, 170, -45}, std::nullopt},
        {{-89.99f, 10, 80}, std::nullopt},
        // At gimbal lock only yaw − roll (pitch +90) or yaw + roll (pitch −90) matters; we
        // report it all as yaw.
        {{90, 30, 20}, Vec3(90, 10, 0)},
        {{-90, 30, 20}, Vec3(270, 50, 0)},
        {{90, 0, 0}, Vec3(90, 0, 0)},
        {{270, 100, 0}, Vec3(270, 100, 0)},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::Euler(c.angles);
        const Vec3 e = q.eulerAngles();
        const std::string label = std::to_string(c.angles.x) + ", " + std::to_string(c.angles.y) +
                                  ", " + std::to_string(c.angles.z);
        // Every component lies in the half-open range from 0 up to but not including 360.
        for (float a : {e.x, e.y, e.z}) {
            EXPECT_GE(a, 0.0f) << label;
            EXPECT_LT(a, 360.0f) << label;
        }
        // Pitch covers only -90 to 90, written as 0 to 90 or 270 to 360; anything between would
        // mean the decomposition took the other yaw and roll solution.
        EXPECT_TRUE(e.x <= 90.0f + 1e-3f || e.x >= 270.0f - 1e-3f) << label << " pitch " << e.x;
        // The rebuilt quaternion may have the opposite sign: a pitch of -30 has half-angle -15,
        // while the reported 330 has 165, whose cosine is negative. So rotations are compared
        // here, not components.
        EXPECT_TRUE(SameRotation(Quat::Euler(e), q, 2e-5f)) << label;
        if (c.expectedEuler) {
            EXPECT_TRUE(Near(e, *c.expectedEuler, 2e-3f)) << label;
        }
    }
}

TEST(QuatEuler, ComponentsNeverReport360) {
    // A tiny negative angle wraps to 360 - 1e-6, which rounds to 360 in float.
    const Vec3 e = Quat::Euler(0, -1e-6f, -1e-6f).eulerAngles();
    EXPECT_LT(e.y, 360.0f);
    EXPECT_LT(e.z, 360.0f);
}

TEST(QuatAngleAxis, ToAngleAxisRecoversAngleAndUnitAxis) {
    struct Case {
        float angle;
        Vec3 axis;
    };
    // The angles stay between 0 and 180, where angle and axis are unique; beyond that the same
    // turn could be told as a smaller one about the opposite axis. At 0.5° the vector part is only
    // about 0.0044 long, which tests that the axis is scaled back to unit length.
    const std::vector<Case> cases = {{70, {1, 2, 3}}, {179, {0, -1, 0}}, {0.5f, {0, 0, 4}}};
    for (const Case& c : cases) {
        float angle = 0;
        Vec3 axis;
        Quat::AngleAxis(c.angle, c.axis).ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, c.angle, 1e-3f);
        EXPECT_TRUE(Near(axis, c.axis.normalized()));
    }
    // Starts at -1 so that the zero expected below proves the call wrote it. The identity has no
    // axis of its own, and right is the agreed answer.
    float angle = -1;
    Vec3 axis;
    Quat::identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vec3::right());
    // A zero axis cannot be normalised; it yields no turn instead of NaN components.
    EXPECT_EQ(Quat::AngleAxis(45, Vec3::zero()), Quat::identity());
}

TEST(QuatLookRotation, MapsLocalAxesToTheRequestedFrame) {
    struct Case {
        std::string name;
        Vec3 forward;
        Vec3 up;
        Vec3 right, upOut, forwardOut;  // expected world directions of the local axes
    };
    const float h = kHalfSqrt2;
    // Forward wins over up: up is only a hint, stripped of its part along forward. For "climbing",
    // forward is (0, h, h) and up has h of itself along it, which leaves (0, 0.5, -0.5), or (0, h,
    // -h) at unit length. Right is then up cross forward, as in "diagonal" with (h, 0, -h). A zero
    // forward gives the identity.
    const std::vector<Case> cases = {
        {"straight ahead", {0, 0, 5}, Vec3::up(), Vec3::right(), Vec3::up(), Vec3::forward()},
        {"facing +X", {1, 0, 0}, Vec3::up(), Vec3::back(), Vec3::up(), Vec3::right()},
        {"facing back", {0, 0, -1}, Vec3::up(), Vec3::left(), Vec3::up(), Vec3::back()},
        {"diagonal", {1, 0, 1}, Vec3::up(), {h, 0, -h}, Vec3::up(), {h, 0, h}},
        {"looking down, up forward",
         {0, -1, 0},
         Vec3::forward(),
         Vec3::right(),
         Vec3::forward(),
         Vec3::down()},
        {"rolled right", {0, 0, 1}, Vec3::right(), Vec3::down(), Vec3::right(), Vec3::forward()},
        {"up not perpendicular", {0, 0, 1}, {0, 1, 1}, Vec3::right(), Vec3::up(), Vec3::forward()},
        {"climbing", {0, 1, 1}, Vec3::up(), Vec3::right(), {0, h, -h}, {0, h, h}},
        // Up parallel to forward: the shortest turn from forward, i.e. pitching up.
        {"up parallel to forward", {0, 3, 0}, Vec3::up(), Vec3::right(), Vec3::back(), Vec3::up()},
        {"zero forward", Vec3::zero(), Vec3::up(), Vec3::right(), Vec3::up(), Vec3::forward()},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::LookRotation(c.forward, c.up);
        EXPECT_TRUE(Near(q * Vec3::right(), c.right)) << c.name << ": right";
        EXPECT_TRUE(Near(q * Vec3::up(), c.upOut)) << c.name << ": up";
        EXPECT_TRUE(Near(q * Vec3::forward(), c.forwardOut)) << c.name << ": forward";
        EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f) << c.name;
    }
    // With the up argument left out, facing right is a plain yaw with no roll.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::right()), Quat::Euler(0, 90, 0)));
    EXPECT_TRUE(
        SameRotation(Quat::LookRotation(Vec3::down(), Vec3::forward()), Quat::Euler(90, 0, 0)));
}

TEST(QuatFromToRotation, TurnsOneDirectionOntoAnother) {
    struct Case {
        Vec3 from;
        Vec3 to;
    };
    // For opposite directions the cross product is zero and any perpendicular axis will do, so the
    // checks below ask only where the vector lands and how far it turned. The last row has equal
    // directions of different length and must not turn at all.
    const std::vector<Case> cases = {
        {Vec3::forward(), Vec3::right()}, {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vec3::forward(), Vec3::back()},  {Vec3::up(), Vec3::down()},
        {Vec3::right(), Vec3::left()},    {{1, 2, 3}, {-2, -4, -6}},
        {{0, 0, 2}, {0, 0, 9}},
    };
    for (const Case& c : cases) {
        const Quat q = Quat::FromToRotation(c.from, c.to);
        // A rotation keeps lengths, so both sides are normalised before they are compared.
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()))
            << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x << "," << c.to.y
            << "," << c.to.z;
        // Many rotations carry one direction onto the other, with an extra twist about the target.
        // Only the shortest turns by exactly the angle between the two, so this rules out the
        // twist.
        EXPECT_NEAR(Quat::Angle(Quat::identity(), q), Vec3::Angle(c.from, c.to), 1e-2f);
    }
    EXPECT_EQ(Quat::FromToRotation(Vec3::zero(), Vec3::up()), Quat::identity());
}

TEST(QuatInterpolation, EndpointsMidpointsAndShortestPath) {
    using Interp = std::function<Quat(const Quat&, const Quat&, float)>;
    const Quat start = Quat::identity();
    const Quat quarter = Quat::AngleAxis(90, Vec3::up());
    // The same rotation as quarter, but its dot product with start is negative. Without a sign
    // flip the blend takes the long way, and its midpoint would be a yaw of 225° instead of 45°.
    const Quat negatedQuarter(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    // Normalised lerp of a 90° arc at t = 0.25 falls short of 22.5°.
    const float nlerpQuarter =
        2.0f * std::atan2(0.25f * kHalfSqrt2, 0.75f + 0.25f * kHalfSqrt2) * Mathf::Rad2Deg;
    struct Case {
        std::string name;
        Interp interp;
        Quat to;
        float t;
        float expectedYaw;  // the result should be AngleAxis(expectedYaw, up)
    };
    const Interp slerp = Quat::Slerp;
    const Interp lerp = Quat::Lerp;
    // At t = 0.25 the lerp blend has w = 0.75 + 0.25 * 0.7071 = 0.927 and y = 0.177, a half-angle
    // of 10.8°, so a yaw of about 21.6° against slerp's 22.5°. For the tiny arc the cosine of the
    // half-angle rounds to 1 in float, so an arc taken from it alone would be zero and slerp would
    // divide by a zero sine.
    const std::vector<Case> cases = {
        {"slerp t=0", slerp, quarter, 0, 0},
        {"slerp t=1", slerp, quarter, 1, 90},
        {"slerp midpoint", slerp, quarter, 0.5f, 45},
        {"slerp keeps constant speed", slerp, quarter, 0.25f, 22.5f},
        {"slerp takes the short way to a negated target", slerp, negatedQuarter, 0.5f, 45},
        {"slerp clamps t above 1", slerp, quarter, 2, 90},
        {"slerp clamps t below 0", slerp, quarter, -1, 0},
        {"slerp unclamped extrapolates", Quat::SlerpUnclamped, quarter, 1.5f, 135},
        {"slerp of a tiny arc", slerp, Quat::AngleAxis(0.01f, Vec3::up()), 0.5f, 0.005f},
        {"lerp t=0", lerp, quarter, 0, 0},
        {"lerp t=1", lerp, quarter, 1, 90},
        {"lerp midpoint", lerp, quarter, 0.5f, 45},
        {"lerp is not constant speed", lerp, quarter, 0.25f, nlerpQuarter},
        {"lerp takes the short way to a negated target", lerp, negatedQuarter, 0.5f, 45},
        {"lerp clamps t", lerp, quarter, 3, 90},
    };
    for (const Case& c : cases) {
        const Quat q = c.interp(start, c.to, c.t);
        // Catches a lerp that skips normalising: the raw midpoint of this 90° turn has a squared
        // length of only about 0.85.
        EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f) << c.name;
        EXPECT_TRUE(SameRotation(q, Quat::AngleAxis(c.expectedYaw, Vec3::up()), 1e-4f)) << c.name;
    }
}

TEST(QuatInterpolation, SlerpBetweenArbitraryRotationsStaysOnTheArc) {
    const Quat a = Quat::Euler(10, 20, 30);
    const Quat b = Quat::Euler(-40, 150, 5);
    // The two partial angles below can add up to this total only if q lies on the shortest arc,
    // and their split shows that the speed is constant.
    const float total = Quat::Angle(a, b);
    for (float t : {0.1f, 0.5f, 0.8f}) {
        const Quat q = Quat::Slerp(a, b, t);
        EXPECT_NEAR(Quat::Angle(a, q), total * t, 1e-2f) << t;
        EXPECT_NEAR(Quat::Angle(q, b), total * (1 - t), 1e-2f) << t;
    }
}

TEST(QuatRotateTowards, StepsByAtMostTheGivenAngle) {
    const Quat from = Quat::Euler(0, 10, 0);
    const Quat to = Quat::Euler(0, 100, 0);
    struct Case {
        float maxDegrees;
        float expectedYaw;
    };
    // The arc is 90° long. A step of 30 reaches yaw 40, one of 90 lands on the target, 500 stops
    // there instead of passing it, and 0 stays at the start.
    for (const Case& c : std::vector<Case>{{30, 40}, {90, 100}, {500, 100}, {0, 10}}) {
        EXPECT_TRUE(SameRotation(Quat::RotateTowards(from, to, c.maxDegrees),
                                 Quat::Euler(0, c.expectedYaw, 0), 1e-4f))
            << c.maxDegrees;
    }
    // With no arc left there is no angle to divide the step by, and the target itself has to come
    // back.
    EXPECT_EQ(Quat::RotateTowards(to, to, 5), to);
}

TEST(QuatAngle, MeasuresTheRelativeRotation) {
    EXPECT_NEAR(Quat::Angle(Quat::Euler(0, 10, 0), Quat::Euler(0, 100, 0)), 90, 1e-3f);
    // A turn of 270° is 90° the other way, so the measured angle never exceeds 180.
    EXPECT_NEAR(Quat::Angle(Quat::identity(), Quat::AngleAxis(270, Vec3::right())), 90, 1e-3f);
    // Small angles must not vanish into acos rounding.
    EXPECT_NEAR(Quat::Angle(Quat::identity(), Quat::AngleAxis(0.01f, Vec3::up())), 0.01f, 1e-4f);
    const Quat q = Quat::Euler(20, 30, 40);
    // Negating all four components leaves the rotation unchanged, so the angle is 0 and not 360.
    EXPECT_NEAR(Quat::Angle(q, Quat(-q.x, -q.y, -q.z, -q.w)), 0, 1e-3f);
}

TEST(QuatInverse, UndoesTheRotation) {
    const Quat q = Quat::Euler(33, -120, 77);
    const Vec3 v(1, -2, 3);
    EXPECT_TRUE(Near(Quat::Inverse(q) * (q * v), v));
    EXPECT_EQ(q * Quat::Inverse(q), Quat::identity());
    // A non-unit quaternion still inverts its product.
    const Quat doubled(q.x * 2, q.y * 2, q.z * 2, q.w * 2);
    // The conjugate alone would leave a product with w = 4, the squared length of doubled, so the
    // inverse has to divide by that length.
    EXPECT_EQ(doubled * Quat::Inverse(doubled), Quat::identity());
}

TEST(QuatEquality, ApproximateAndSignSensitive) {
    const Quat q = Quat::Euler(20, 30, 40);
    // The nudge changes one component by far less than the tolerance, and normalising keeps the
    // pair unit length.
    EXPECT_TRUE(q == Quat::Normalize(Quat(q.x + 1e-5f, q.y, q.z, q.w)));
    // The other bound on the tolerance: one degree of roll leaves a dot product of about 0.99996,
    // yet it must count as different.
    EXPECT_FALSE(q == Quat::Euler(20, 30, 41));
    EXPECT_TRUE(q != Quat::Euler(20, 30, 41));
    // Same rotation, opposite sign: not equal as quaternions.
    EXPECT_FALSE(q == Quat(-q.x, -q.y, -q.z, -q.w));
}

TEST(QuatNormalize, UnitLengthOrIdentity) {
    // The length is 5, so 3 and 4 become 0.6 and 0.8.
    const Quat n = Quat::Normalize(Quat(0, 3, 0, 4));
    EXPECT_NEAR(n.y, 0.6f, 1e-6f);
    EXPECT_NEAR(n.w, 0.8f, 1e-6f);
    // A zero quaternion has no direction to keep, and dividing by its length would give NaN.
    EXPECT_EQ(Quat::Normalize(Quat(0, 0, 0, 0)), Quat::identity());
    Quat q(0, 0, 2, 0);
    // The member form changes q in place, unlike the static one used above, which returns a copy.
    q.Normalize();
    EXPECT_EQ(q.z, 1.0f);
}

TEST(QuatAxes, DescribeTheRotatedFrame) {
    const Quat q = Quat::Euler(0, 90, 0);
    EXPECT_TRUE(Near(q.forward(), Vec3::right()));
    // Turning right by 90° carries the right axis round to back, while up is the axis of the turn
    // and stays put.
    EXPECT_TRUE(Near(q.right(), Vec3::back()));
    EXPECT_TRUE(Near(q.up(), Vec3::up()));
}

}  // namespace
}  // namespace ew
