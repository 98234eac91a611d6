#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MathTestUtil.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vec3.h"

namespace ew {
namespace {

float Tolerance(float expected) {
    return 1e-5f * std::max(1.0f, std::fabs(expected));
}

// Expected values worked out by hand (in double precision) from the damping formula:
// T' = max(1e-4, T), ω = 2/T', x = ω·dt, e = 1/(1 + x + 0.48x² + 0.235x³), c = current −
// target (limited to ±maxSpeed·T'), k = (w + ω·c)·dt, w' = (w − ω·k)·e,
// result = (current − c) + (c + k)·e, and the target if that passed it.
TEST(SmoothDamp, MatchesTheDampingFormula) {
    struct Case {
        std::string name;
        float current, target, velocity, smoothTime, dt, maxSpeed;
        float expected, expectedVelocity;
    };
    const float inf = Mathf::Infinity;
    const std::vector<Case> cases = {
        {"from rest", 0, 10, 0, 1, 0.1f, inf, 0.172634062f, 3.27578865f},
        {"moving down, already under way", 5, 0, -2, 0.3f, 0.02f, inf, 4.92520126f, -5.40760644f},
        {"negative values at 60 fps", -4, -1, 3, 0.25f, 1.0f / 60, inf, -3.93236213f, 5.07692547f},
        {"zero smooth time uses 1e-4", 0, 10, 0, 0, 0.1f, inf, 9.99998937f, 0.21254866f},
        {"a fast approach would overshoot, so it stops", 0, 1, 50, 1, 0.1f, inf, 1, 0},
        {"no time passes", 3, 7, 1.5f, 0.5f, 0, inf, 3, 1.5f},
        {"at the target", 2, 2, 0, 0.5f, 0.1f, inf, 2, 0},
        {"speed limit shortens the distance", 0, 100, 0, 1, 0.1f, 5, 0.0863170308f, 1.63789432f},
    };
    for (const Case& c : cases) {
        float velocity = c.velocity;
        const float result =
            Mathf::SmoothDamp(c.current, c.target, velocity, c.smoothTime, c.dt, c.maxSpeed);
        EXPECT_NEAR(result, c.expected, Tolerance(c.expected)) << c.name;
        EXPECT_NEAR(velocity, c.expectedVelocity, Tolerance(c.expectedVelocity)) << c.name;
    }
}

TEST(SmoothDamp, NeverOvershootsAndArrives) {
    struct Case {
        float current, target, velocity, smoothTime, dt;
    };
    const std::vector<Case> cases = {
        {0, 10, 0, 0.3f, 1.0f / 60}, {10, -5, 0, 0.1f, 0.05f}, {0, 1, 80, 0.5f, 0.02f},
        {0, 1, -80, 0.5f, 0.02f},    {3, 4, 0, 0.05f, 0.5f},   {-2, 2, 0, 0.0f, 0.02f},
    };
    for (const Case& c : cases) {
        float value = c.current;
        float velocity = c.velocity;
        const float side = c.target > c.current ? 1.0f : -1.0f;
        for (int frame = 0; frame < 2000; ++frame) {
            value = Mathf::SmoothDamp(value, c.target, velocity, c.smoothTime, c.dt);
            ASSERT_LE((value - c.target) * side, 0.0f) << "passed the target on frame " << frame;
        }
        EXPECT_NEAR(value, c.target, 1e-3f);
    }
}

TEST(SmoothDamp, AngleVersionGoesTheShortWayRound) {
    float wAngle = 0, wPlain = 0;
    // 350° → 10° is 20° forward, not 340° back.
    const float angle = Mathf::SmoothDampAngle(350, 10, wAngle, 0.5f, 0.1f);
    const float plain = Mathf::SmoothDamp(350, 370, wPlain, 0.5f, 0.1f);
    EXPECT_NEAR(angle, 351.231231f, 1e-3f);
    EXPECT_FLOAT_EQ(angle, plain);
    EXPECT_FLOAT_EQ(wAngle, wPlain);
}

TEST(SmoothDamp, VectorFormDampsAlongTheLineToTheTarget) {
    // Along one line the vector form is the scalar one, including the speed limit, which
    // applies to the length of the remaining distance rather than to each axis.
    const Vec3 direction(0.6f, 0.8f, 0);
    struct Case {
        float distance, speed, smoothTime, dt, maxSpeed;
    };
    const std::vector<Case> cases = {
        {50, 0, 1, 0.1f, Mathf::Infinity}, {50, 0, 1, 0.1f, 5}, {2, 30, 0.4f, 0.05f, 100}};
    for (const Case& c : cases) {
        Vec3 velocity = direction * c.speed;
        float scalarVelocity = c.speed;
        const Vec3 result = Vec3::SmoothDamp(Vec3::zero(), direction * c.distance, velocity,
                                             c.smoothTime, c.dt, c.maxSpeed);
        const float scalar =
            Mathf::SmoothDamp(0, c.distance, scalarVelocity, c.smoothTime, c.dt, c.maxSpeed);
        EXPECT_TRUE(Near(result, direction * scalar, 1e-4f));
        EXPECT_TRUE(Near(velocity, direction * scalarVelocity, 1e-4f));
    }
}

TEST(SmoothDamp, VectorFormStopsAtTheTargetInsteadOfPassingIt) {
    // Rushing along x: the step would end past the target along the approach, so the whole
    // vector stops there (per axis, z would still be short of it).
    Vec3 velocity(40, 0, 0);
    const Vec3 target(1, 0, 1);
    const Vec3 result = Mathf::SmoothDamp(Vec3::zero(), target, velocity, 1, 0.1f);
    EXPECT_EQ(result, target);
    EXPECT_EQ(velocity, Vec3::zero());

    // Approaching at an angle without passing: keeps damping.
    Vec3 slow(0, 1, 0);
    const Vec3 step = Vec3::SmoothDamp(Vec3::zero(), {10, 0, 0}, slow, 1, 0.1f);
    EXPECT_GT(step.x, 0.0f);
    EXPECT_LT(step.x, 10.0f);
    EXPECT_GT(step.y, 0.0f);
}

}  // namespace
}  // namespace ew
