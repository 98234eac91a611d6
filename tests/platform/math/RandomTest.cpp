#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/math/Random.h"

namespace ew {
namespace {

TEST(RandomSequence, SameSeedSameSequence) {
    Random a(1234), b(1234), c(1235);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t x = a.NextUInt();
        EXPECT_EQ(x, b.NextUInt());
        differs |= x != c.NextUInt();
    }
    EXPECT_TRUE(differs);
    // Reseeding restarts, including the derived draws.
    a.seed(99);
    b.seed(99);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        EXPECT_EQ(a.Range(-5.0f, 5.0f), b.Range(-5.0f, 5.0f));
        EXPECT_EQ(a.onUnitSphere(), b.onUnitSphere());
    }
}

TEST(RandomSequence, IsTheSameOnEveryBuild) {
    // xoshiro128** seeded through SplitMix64; replays recorded with --seed depend on these.
    Random one(1);
    for (std::uint32_t expected : {0x650941bau, 0x54d30301u, 0x25d2f321u, 0x3fabdca9u}) {
        EXPECT_EQ(one.NextUInt(), expected);
    }
    Random zero(0);
    EXPECT_EQ(zero.NextUInt(), 0xdec9045du);
    EXPECT_EQ(zero.NextUInt(), 0x9a089d75u);
}

TEST(RandomSequence, PointsComeOutTheSameFromEveryCompiler) {
    // A point's coordinates are drawn in a fixed order (z, y, x), not in whatever order a
    // compiler evaluates a constructor's arguments: the spawn points of a seeded world depend
    // on it, and a build by another compiler used to mirror them.
    Random r(7);
    const Vec3 spheres[] = {{0.67124939f, 0.393631458f, -0.16129899f},
                            {0.549779177f, -0.517198443f, -0.0327949524f},
                            {-0.434758663f, 0.0529944897f, 0.849215746f}};
    for (const Vec3& expected : spheres) EXPECT_EQ(r.insideUnitSphere(), expected);
    const Vec2 circles[] = {{0.422260404f, -0.0285393f}, {0.735418797f, 0.641319275f}};
    for (const Vec2& expected : circles) EXPECT_EQ(r.insideUnitCircle(), expected);
}

TEST(RandomSequence, GlobalGeneratorIsSeededByInitState) {
    Random::InitState(42);
    Random reference(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::global().NextUInt(), reference.NextUInt());
}

TEST(RandomIntRange, IncludesTheBottomAndExcludesTheTop) {
    struct Case {
        int min, max;
    };
    Random rng(7);
    for (const Case& c : std::vector<Case>{{3, 7}, {-2, 1}, {0, 2}, {10, 11}}) {
        std::vector<int> counts(static_cast<std::size_t>(c.max - c.min), 0);
        const int draws = 4000 * (c.max - c.min);
        for (int i = 0; i < draws; ++i) {
            const int v = rng.Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            ++counts[static_cast<std::size_t>(v - c.min)];
        }
        // Every value, the bottom one included, comes up about equally often.
        for (int n : counts) {
            EXPECT_GT(n, 3600) << c.min << ".." << c.max;
            EXPECT_LT(n, 4400) << c.min << ".." << c.max;
        }
    }
}

TEST(RandomIntRange, EmptyOrReversedRangesGiveTheMinimum) {
    Random rng(3);
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(5, 2), 5);
    // The widest range must not overflow.
    for (int i = 0; i < 100; ++i) EXPECT_LT(rng.Range(INT_MIN, INT_MAX), INT_MAX);
    EXPECT_EQ(rng.NextBelow(0), 0u);
}

TEST(RandomFloatRange, BothEndsAreReachable) {
    // The mapping itself: the first step is the minimum, the last exactly the maximum even
    // where min + (max − min) would round elsewhere.
    struct Case {
        float min, max;
    };
    for (const Case& c :
         std::vector<Case>{{0, 1}, {0.1f, 0.7f}, {-3, 1e7f}, {-1e7f, 0.3f}, {5, -5}}) {
        EXPECT_EQ(Random::FloatStep(c.min, c.max, 0), c.min);
        EXPECT_EQ(Random::FloatStep(c.min, c.max, Random::kFloatSteps), c.max);
        const float mid = Random::FloatStep(c.min, c.max, Random::kFloatSteps / 2);
        EXPECT_NEAR(mid, (c.min + c.max) / 2, 1e-6f * std::fabs(c.max - c.min));
        const float below = Random::FloatStep(c.min, c.max, Random::kFloatSteps - 1);
        EXPECT_LE(std::fabs(below - c.min), std::fabs(c.max - c.min));
    }
    // Drawn: in a range one float wide, both ends come up.
    Random rng(11);
    const float lo = 1.0f;
    const float hi = std::nextafter(1.0f, 2.0f);
    int atLo = 0, atHi = 0;
    for (int i = 0; i < 1000; ++i) {
        const float v = rng.Range(lo, hi);
        ASSERT_TRUE(v == lo || v == hi) << v;
        (v == lo ? atLo : atHi)++;
    }
    EXPECT_GT(atLo, 0);
    EXPECT_GT(atHi, 0);
}

TEST(RandomFloatRange, StaysInsideAndFillsTheRange) {
    Random rng(5);
    float smallest = 1, largest = 0, sum = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const float v = rng.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        smallest = std::fmin(smallest, v);
        largest = std::fmax(largest, v);
        sum += v;
        const float r = rng.Range(10.0f, -10.0f);
        ASSERT_GE(r, -10.0f);
        ASSERT_LE(r, 10.0f);
    }
    EXPECT_LT(smallest, 0.001f);
    EXPECT_GT(largest, 0.999f);
    EXPECT_NEAR(sum / draws, 0.5f, 0.01f);
}

TEST(RandomShapes, PointsDirectionsAndRotations) {
    Random rng(8);
    Vec3 sphereSum, directionSum;
    int outerShell = 0;
    const int draws = 5000;
    for (int i = 0; i < draws; ++i) {
        const Vec3 p = rng.insideUnitSphere();
        ASSERT_LE(p.sqrMagnitude(), 1.0f);
        sphereSum += p;
        // Uniform in volume: the shell beyond radius 0.5 holds 7/8 of the points.
        if (p.magnitude() > 0.5f) ++outerShell;
        const Vec2 c = rng.insideUnitCircle();
        ASSERT_LE(c.sqrMagnitude(), 1.0f);
        const Vec3 d = rng.onUnitSphere();
        ASSERT_NEAR(d.magnitude(), 1.0f, 1e-5f);
        directionSum += d;
        const Quat q = rng.rotation();
        ASSERT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
    }
    EXPECT_LT((sphereSum / draws).magnitude(), 0.05f);
    EXPECT_LT((directionSum / draws).magnitude(), 0.05f);
    EXPECT_NEAR(outerShell / static_cast<float>(draws), 0.875f, 0.02f);
}

}  // namespace
}  // namespace ew
