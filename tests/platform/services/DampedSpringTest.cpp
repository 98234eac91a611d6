/*
 * Checks a spring that drives a transform's position, rotation or scale, against values worked out
 * by hand and against its long-run behaviour. `AddForce` changes velocity and state at once; each
 * `FixedUpdate` then pulls towards the rest state, damps, moves the state and writes it to the
 * transform. Most tests step the spring by hand, while one lets the world's fixed steps do it. The
 * time scale is global and affects both pushes and moves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../math/MathTestUtil.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/services/DampedSpring.h"

namespace ew::test {
namespace {

// Member order matters: the camera comes from the world and the spring points at the camera, and
// destruction runs the other way round. The final `false` leaves stepping to the test.
struct Rig {
    World world;
    Transform& cam = world.CreateGameObject("Camera")->transform();
    DampedSpring spring{&cam, DampedSpring::DriveMode::Position, false};
};

TEST(DampedSpring, StartsAtRestWithTheUtilitysDefaults) {
    Rig r;
    EXPECT_EQ(r.spring.stiffness, Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(r.spring.damping, Vec3(0.75f, 0.75f, 0.75f));
    EXPECT_EQ(r.spring.maxSpeed, 10000.0f);
    EXPECT_EQ(r.spring.minimumSpeed(), 0.0000001f);
    EXPECT_EQ(r.spring.minState, Vec3(-10000, -10000, -10000));
    EXPECT_EQ(r.spring.maxState, Vec3(10000, 10000, 10000));
    EXPECT_EQ(r.spring.state(), Vec3::zero());
    EXPECT_EQ(r.spring.velocity(), Vec3::zero());
}

TEST(DampedSpring, AForceMovesAtOnceAndAStepPullsDampsAndWrites) {
    Rig r;
    r.spring.AddForce({1, 0, 0});
    EXPECT_EQ(r.spring.velocity(), Vec3(1, 0, 0));
    EXPECT_EQ(r.spring.state(), Vec3(1, 0, 0));
    // u = (1 + (0 − 1) · 0.5) · 0.75 = 0.375; x = 1.375; then u = (0.375 − 1.375 · 0.5) · 0.75.
    const float expected[][2] = {{0.375f, 1.375f}, {-0.234375f, 1.140625f}};
    // The velocity is updated first and the new value moves the state. In the second step (0.375 −
    // 0.6875) · 0.75 = −0.234375, and 1.375 − 0.234375 = 1.140625.
    for (const auto& e : expected) {
        r.spring.FixedUpdate();
        EXPECT_FLOAT_EQ(r.spring.velocity().x, e[0]);
        EXPECT_FLOAT_EQ(r.spring.state().x, e[1]);
        EXPECT_EQ(r.cam.localPosition(), r.spring.state());
    }
}

TEST(DampedSpring, AKickRingsDownWithAPeriodOfAboutTenSteps) {
    Rig r;
    r.spring.AddForce({0, 0.01f, 0});
    std::vector<float> y;
    for (int i = 0; i < 40; ++i) {
        r.spring.FixedUpdate();
        y.push_back(r.spring.state().y);
    }
    std::vector<int> crossings;
    for (int i = 1; i < 40; ++i) {
        if ((y[static_cast<std::size_t>(i - 1)] > 0) != (y[static_cast<std::size_t>(i)] > 0)) crossings.push_back(i);
    }
    ASSERT_GE(crossings.size(), 6u);
    const float period = 2.0f * static_cast<float>(crossings[6] - crossings[0]) / 6.0f;
    // With stiffness 0.5 and damping 0.75, a step is a linear map of velocity and state with trace
    // 1.375 and determinant 0.75. It turns by acos(0.6875 / √0.75), about 37.5 degrees, so a full
    // turn takes about 9.6 steps.
    EXPECT_NEAR(period, 9.6f, 0.8f);
    // The amplitude halves about every five steps: a quarter after ten.
    auto amplitude = [&](int from) {
        float a = 0;
        // Ten steps cover about one period, so the window holds a swing to each side wherever it
        // starts.
        for (int i = from; i < from + 10; ++i) a = std::max(a, std::fabs(y[static_cast<std::size_t>(i)]));
        return a;
    };
    // Each step shrinks the swing by √0.75, about 0.866; over ten steps that is 0.75 to the fifth
    // power, about 0.24.
    EXPECT_NEAR(amplitude(10) / amplitude(0), 0.25f, 0.06f);
}

TEST(DampedSpring, SettlesAtRestBelowTheMinimumSpeed) {
    Rig r;
    r.spring.setMinimumSpeed(0.00001f);
    r.spring.setRestState({0, 0, 0});
    r.spring.AddForce({0.001f, 0, 0});
    int steps = 0;
    // Decay alone would only approach zero, so reaching it exactly shows the snap to rest. The cap
    // of 1000 ends the loop if that never happens.
    while (r.spring.state() != Vec3::zero() && steps < 1000) {
        r.spring.FixedUpdate();
        ++steps;
    }
    EXPECT_LT(steps, 100);
    EXPECT_EQ(r.spring.velocity(), Vec3::zero());
    EXPECT_EQ(r.cam.localPosition(), Vec3::zero());
}

TEST(DampedSpring, KeepsToItsSpeedAndStateLimits) {
    Rig r;
    r.spring.maxState = {5, 5, 5};
    r.spring.AddForce({30000, 40000, 0});
    // The push has length 50000 and is scaled down to 10000 as a whole, giving (6000, 8000, 0) and
    // keeping its direction. The state is limited per axis instead, hence (5, 5, 0).
    EXPECT_NEAR(r.spring.velocity().magnitude(), 10000.0f, 0.01f);
    EXPECT_TRUE(Near(r.spring.velocity().normalized(), {0.6f, 0.8f, 0}, 1e-5f));
    EXPECT_EQ(r.spring.state(), Vec3(5, 5, 0));
}

TEST(DampedSpring, HalfTimeScaleDoublesEachPushAndHalvesEachMove) {
    Rig r;
    Time::setTimeScale(0.5f);
    // The push is divided by the time scale and the move multiplied by it: 1 / 0.5 = 2, then 2 ·
    // 0.5 = 1, the same place as at full speed.
    r.spring.AddForce({1, 0, 0});
    EXPECT_EQ(r.spring.velocity(), Vec3(2, 0, 0));
    EXPECT_EQ(r.spring.state(), Vec3(1, 0, 0));
    r.spring.FixedUpdate();
    // u = (2 − 0.5) · 0.75 = 1.125; the state moves by half of it.
    EXPECT_FLOAT_EQ(r.spring.state().x, 1.5625f);
    Time::setTimeScale(0);
    r.spring.AddForce({1, 0, 0});
    EXPECT_FLOAT_EQ(r.spring.state().x, 1.5625f) << "frozen with the game";
}

TEST(DampedSpring, DrivesRotationOrScaleToo) {
    World world;
    Transform& t = world.CreateGameObject("Thing")->transform();
    DampedSpring turn(&t, DampedSpring::DriveMode::Rotation, false);
    turn.AddForce({0, 10, 0});
    // The step leaves 10 + (10 − 5) · 0.75 = 13.75 degrees, within 0 to 360, so the angle read
    // back needs no unwrapping.
    turn.FixedUpdate();
    EXPECT_NEAR(t.localEulerAngles().y, turn.state().y, 1e-3f);
    DampedSpring grow(&t, DampedSpring::DriveMode::Scale, false);
    grow.setRestState({1, 1, 1});
    grow.Reset();
    EXPECT_EQ(t.localScale(), Vec3(1, 1, 1));
}

TEST(DampedSpring, UpdatesItselfInEveryFixedStepWhenAsked) {
    World world;
    world.clock().fixedDeltaTime = 0.02f;
    Transform& cam = world.CreateGameObject("Camera")->transform();
    auto spring = std::make_unique<DampedSpring>(&cam, DampedSpring::DriveMode::Position, true);
    spring->AddForce({1, 0, 0});
    world.Tick(0.04f);  // two fixed steps
    // The same value as after two steps by hand, so the world ran the spring exactly twice.
    EXPECT_FLOAT_EQ(spring->state().x, 1.140625f);
    EXPECT_EQ(cam.localPosition(), spring->state());
    // The world outlives the spring here, so destroying it must also end its updates; a step that
    // still called it would reach freed memory.
    spring.reset();
    world.Tick(0.04f);  // a spring that is gone is not stepped
}

// The chase camera's shake: at flyspeed 30 every step adds a push below 0.015 in a random
// direction; the camera trembles around its rest place by less than a tenth of a unit.
TEST(DampedSpring, TheShakeStaysWithinATenthOfAUnit) {
    Rig r;
    r.spring.setMinimumSpeed(0.00001f);
    // A fixed seed repeats the same pushes in every run, so the bounds below cannot fail by
    // chance.
    Random random(7);
    float furthest = 0;
    for (int i = 0; i < 5000; ++i) {
        r.spring.AddForce(random.insideUnitSphere() * 0.0005f * 30);
        r.spring.FixedUpdate();
        furthest = std::max(furthest, r.spring.state().magnitude());
    }
    EXPECT_LT(furthest, 0.1f);
    // The lower bound catches a spring that never leaves its rest place, which the upper one would
    // let through.
    EXPECT_GT(furthest, 0.01f);
}

}  // namespace
}  // namespace ew::test
