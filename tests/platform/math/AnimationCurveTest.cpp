/*
 * Pins down how an AnimationCurve turns a time into a value, and how its key list behaves under
 * edits. Most tests are tables: a local Case struct holds the input and the expected value, and
 * one loop builds or copies a curve, evaluates it and names the failing case. The evaluation tests
 * stay mainly on the keyed range, the wrapping tests go past both ends, and the last test edits a
 * single curve step by step, so its lines depend on their order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/math/AnimationCurve.h"

namespace ew {
namespace {

const float kInf = std::numeric_limits<float>::infinity();

TEST(CurveEvaluation, HermiteSegmentsUseTangentsScaledBySegmentLength) {
    struct Case {
        std::string name;
        AnimationCurve curve;
        float time;
        float expected;
    };
    // Keys (0, 0, out 1) and (2, 4, in 3). At the midpoint the Hermite basis is
    // (1/2, 1/8, 1/2, −1/8), the tangents scale by the length 2:
    // 0/2 + 1·2/8 + 4/2 − 3·2/8 = 1.5.
    const AnimationCurve hermite({Keyframe(0, 0, 0, 1), Keyframe(2, 4, 3, 0)});
    const AnimationCurve threeKeys(
        {Keyframe(0, 0, 0, 0), Keyframe(1, 10, 0, 0), Keyframe(3, 0, 0, 0)});
    // The second segment of threeKeys runs from 10 to 0 with flat tangents, so at time 2, halfway,
    // it gives 10/2 + 0/2 = 5. The smoothstep quarter is 3/16 − 2/64 = 0.15625. An empty curve
    // evaluates to 0, a single key gives its value at times on both sides, and Linear with equal
    // start and end times gives the start value.
    const std::vector<Case> cases = {
        {"hermite at the midpoint", hermite, 1, 1.5f},
        // t = 1/4: h00 = 27/32, h10 = 9/64, h01 = 5/32, h11 = −3/64 →
        // 0 + 2·9/64 + 4·5/32 − 6·3/64 = 0.625.
        {"hermite at a quarter", hermite, 0.5f, 0.625f},
        {"hermite at the first key", hermite, 0, 0},
        {"hermite at the last key", hermite, 2, 4},
        {"a middle key is hit exactly", threeKeys, 1, 10},
        {"flat tangents ease in the second segment", threeKeys, 2, 5},
        {"linear", AnimationCurve::Linear(1, 10, 3, 30), 2.5f, 25},
        {"ease in-out midpoint", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out quarter is smoothstep", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f,
         0.15625f},
        {"constant", AnimationCurve::Constant(0, 5, 7), 2, 7},
        {"unsorted keys are sorted", AnimationCurve({Keyframe(2, 20), Keyframe(0, 0)}), 2, 20},
        {"no keys", AnimationCurve(), 3, 0},
        {"one key", AnimationCurve({Keyframe(4, 9)}), -100, 9},
        {"one key, after", AnimationCurve({Keyframe(4, 9)}), 100, 9},
        {"linear with one key", AnimationCurve::Linear(1, 5, 1, 8), 2, 5},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

// An infinite tangent on either side of a segment, with either sign, makes the segment hold its
// left value until the right key's time. It needs its own path in the evaluation, because infinity
// put through the Hermite sum would give infinity or NaN.
TEST(CurveEvaluation, InfiniteTangentsMakeSteps) {
    struct Case {
        std::string name;
        Keyframe left, right;
    };
    const std::vector<Case> cases = {
        {"left key out-tangent", Keyframe(0, 1, 0, kInf), Keyframe(2, 5, 0, 0)},
        {"right key in-tangent", Keyframe(0, 1, 0, 0), Keyframe(2, 5, kInf, 0)},
        {"negative infinity", Keyframe(0, 1, 0, -kInf), Keyframe(2, 5, 0, 0)},
    };
    for (const Case& c : cases) {
        const AnimationCurve curve({c.left, c.right});
        EXPECT_EQ(curve.Evaluate(0), 1.0f) << c.name;
        EXPECT_EQ(curve.Evaluate(1), 1.0f) << c.name;
        // Just short of the right key the old value must still hold; the jump comes exactly at
        // time 2.
        EXPECT_EQ(curve.Evaluate(1.999f), 1.0f) << c.name;
        EXPECT_EQ(curve.Evaluate(2), 5.0f) << c.name;
    }
    // Only the stepped segment holds; the next one is a normal curve.
    const AnimationCurve mixed(
        {Keyframe(0, 1, 0, kInf), Keyframe(1, 2, 0, 1), Keyframe(2, 3, 1, 0)});
    EXPECT_EQ(mixed.Evaluate(0.5f), 1.0f);
    // Both tangents match the slope of 1 here, so the segment is a straight line with the value
    // 2.5.
    EXPECT_GT(mixed.Evaluate(1.5f), 2.0f);
}

TEST(CurveWrapping, ClampLoopAndPingPongOnEachSide) {
    // A line from (1, 10) to (3, 30): the value is 10 × the wrapped time.
    struct Case {
        // The mode in pre applies to times before the first key, post to times after the last one.
        WrapMode pre, post;
        float time;
        float expected;
    };
    const WrapMode C = WrapMode::Clamp, L = WrapMode::Loop, P = WrapMode::PingPong;
    // Wrapping works on the offset from the first key, with a length of 2. Loop at 3.5: the offset
    // 2.5 wraps to 0.5, so time 1.5 and value 15. PingPong at 3.5: the offset 2.5 reflects to 1.5,
    // so time 2.5 and value 25. Loop at 5 lands on the start, giving 10 and not 30.
    const std::vector<Case> cases = {
        {C, C, 0, 10},
        {C, C, 5, 30},
        {C, C, 2, 20},
        {L, L, 3.5f, 15},
        {L, L, 4, 20},
        {L, L, 5, 10},
        {L, L, 0.5f, 25},
        {L, L, 0, 20},
        {L, L, -1, 10},
        {P, P, 3.5f, 25},
        {P, P, 4, 20},
        {P, P, 5.5f, 15},
        {P, P, 0.5f, 15},
        {P, P, 0, 20},
        {P, P, -1, 30},
        // Each side uses its own mode.
        {L, C, 5, 30},
        {L, C, 0.5f, 25},
        {C, P, 0.5f, 10},
        {C, P, 3.5f, 25},
        {P, L, 0.5f, 15},
        {P, L, 3.5f, 15},
    };
    for (const Case& c : cases) {
        AnimationCurve curve = AnimationCurve::Linear(1, 10, 3, 30);
        curve.preWrapMode = c.pre;
        curve.postWrapMode = c.post;
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-4f)
            << "pre " << static_cast<int>(c.pre) << " post " << static_cast<int>(c.post) << " t "
            << c.time;
    }
}

// With both keys at time 1 there is no length to wrap by, so Loop and PingPong must not divide by
// it. Times before give the first key's value, times after give the last one's. The constructor
// keeps both keys, whereas AddKey refuses a second key at a used time.
TEST(CurveWrapping, ZeroLengthCurveHoldsItsValue) {
    AnimationCurve curve({Keyframe(1, 4), Keyframe(1, 6)});
    curve.preWrapMode = WrapMode::Loop;
    curve.postWrapMode = WrapMode::PingPong;
    EXPECT_EQ(curve.Evaluate(0), 4.0f);
    EXPECT_EQ(curve.Evaluate(2), 6.0f);
}

// AddKey returns the index where the key landed, or -1 if that time is taken. The key at time 0
// goes in front of the one at 2, so it too gets index 0.
TEST(CurveKeys, AddKeyKeepsTimeOrderAndRejectsDuplicates) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(2, 20), 0);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(1, 10), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 99)), -1);
    ASSERT_EQ(curve.size(), 3);
    for (int i = 0; i < curve.size(); ++i) {
        EXPECT_EQ(curve.keys()[i].time, static_cast<float>(i));
        // The value check also proves that the refused key did not overwrite the 10 at time 1 with
        // 99.
        EXPECT_EQ(curve.keys()[i].value, 10.0f * i);
    }
    EXPECT_EQ(curve.length(), 2.0f);
    curve.RemoveKey(0);
    // An index past the end is ignored: only the key at time 0 has gone, leaving times 1 and 2.
    curve.RemoveKey(7);
    EXPECT_EQ(curve.size(), 2);
    EXPECT_EQ(curve.length(), 1.0f);
    // Length is last time minus first time, so a lone key at time 3 has length 0.
    EXPECT_EQ(AnimationCurve({Keyframe(3, 1)}).length(), 0.0f);
}

}  // namespace
}  // namespace ew
