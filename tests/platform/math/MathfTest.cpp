/*
 * Fixes the results of the scalar maths helpers at their edges: crossed bounds, empty ranges,
 * angle wrap-around, ties in rounding, and floats that no int can hold. Ordinary helpers share one
 * table of named lambdas, run by a single loop. Conversions to int get their own tests, because
 * they must give a defined result for huge values, infinities and NaN. The last test covers a
 * tolerance that depends on the size of its operands.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/Mathf.h"

namespace ew {
namespace {

// One table for the scalar helpers whose edge cases matter to gameplay: wrapping angles,
// clamping with crossed bounds, and where the reference engine's rounding rules differ
// from the C library's.
TEST(Mathf, ScalarHelpers) {
    struct Case {
        std::string name;
        // Captureless lambdas put helpers with different signatures in one table. They run inside
        // the loop, and int results are cast to float to fit.
        std::function<float()> actual;
        float expected;
    };
    using namespace Mathf;
    // Angle results are not wrapped back into one turn: LerpAngle goes from 350 half of the 20° to
    // 360, and MoveTowardsAngle adds 15 to reach 365. PingPong with length 2 repeats every 4, so
    // 3.5 gives 4 − 3.5 = 0.5. Reversed InverseLerp is (12.5 − 20) / (10 − 20) = 0.75. Repeat(-1,
    // 3) moves up by one whole length to 2.
    const std::vector<Case> cases = {
        {"Clamp inside", [] { return Clamp(0.5f, 0.0f, 1.0f); }, 0.5f},
        {"Clamp below", [] { return Clamp(-3.0f, -1.0f, 1.0f); }, -1},
        {"Clamp above", [] { return Clamp(7.0f, -1.0f, 1.0f); }, 1},
        {"Clamp crossed bounds: min wins", [] { return Clamp(0.5f, 1.0f, 0.0f); }, 1},
        {"Clamp int", [] { return static_cast<float>(Clamp(12, 0, 10)); }, 10},
        {"Clamp01", [] { return Clamp01(1.5f); }, 1},
        {"Lerp clamps", [] { return Lerp(2, 4, 1.5f); }, 4},
        {"LerpUnclamped extrapolates", [] { return LerpUnclamped(2, 4, 1.5f); }, 5},
        {"InverseLerp", [] { return InverseLerp(10, 20, 12.5f); }, 0.25f},
        {"InverseLerp clamps", [] { return InverseLerp(10, 20, 30); }, 1},
        {"InverseLerp reversed", [] { return InverseLerp(20, 10, 12.5f); }, 0.75f},
        {"InverseLerp empty range", [] { return InverseLerp(5, 5, 9); }, 0},
        {"Repeat positive", [] { return Repeat(7.5f, 3); }, 1.5f},
        {"Repeat negative stays positive", [] { return Repeat(-1, 3); }, 2},
        {"Repeat exact multiple", [] { return Repeat(6, 3); }, 0},
        {"PingPong rising", [] { return PingPong(1.5f, 2); }, 1.5f},
        {"PingPong falling", [] { return PingPong(3.5f, 2); }, 0.5f},
        {"PingPong negative", [] { return PingPong(-0.5f, 2); }, 0.5f},
        {"DeltaAngle across 0", [] { return DeltaAngle(350, 10); }, 20},
        {"DeltaAngle backwards", [] { return DeltaAngle(10, 350); }, -20},
        {"DeltaAngle many turns", [] { return DeltaAngle(0, 1080 + 90); }, 90},
        {"DeltaAngle half turn", [] { return DeltaAngle(0, 180); }, 180},
        {"LerpAngle across 0", [] { return LerpAngle(350, 10, 0.5f); }, 360},
        {"LerpAngle clamps", [] { return LerpAngle(0, 90, 2); }, 90},
        {"MoveTowards steps", [] { return MoveTowards(0, 10, 3); }, 3},
        {"MoveTowards arrives", [] { return MoveTowards(9, 10, 3); }, 10},
        {"MoveTowards downward", [] { return MoveTowards(5, -5, 2); }, 3},
        {"MoveTowardsAngle across 0", [] { return MoveTowardsAngle(350, 20, 15); }, 365},
        {"MoveTowardsAngle arrives", [] { return MoveTowardsAngle(350, 355, 15); }, 355},
        {"Sign of zero is 1", [] { return Sign(0); }, 1},
        {"Sign of negative", [] { return Sign(-0.1f); }, -1},
        {"SmoothStep middle", [] { return SmoothStep(0, 10, 0.5f); }, 5},
        {"SmoothStep quarter", [] { return SmoothStep(0, 1, 0.25f); }, 0.15625f},
        {"SmoothStep clamps", [] { return SmoothStep(0, 1, 3); }, 1},
        {"Round half to even (down)", [] { return Round(2.5f); }, 2},
        {"Round half to even (up)", [] { return Round(3.5f); }, 4},
        {"Round negative half", [] { return Round(-0.5f); }, 0},
        {"RoundToInt", [] { return static_cast<float>(RoundToInt(-2.6f)); }, -3},
        {"FloorToInt negative", [] { return static_cast<float>(FloorToInt(-0.5f)); }, -1},
    };
    // EXPECT_FLOAT_EQ allows 4 units in the last place and treats −0 and 0 as equal, so the sign
    // of a rounded −0.5 does not matter.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.actual(), c.expected) << c.name;
}

TEST(Mathf, ToIntSaturatedTruncatesAndHoldsEveryFloatToTheIntRange) {
    // Floats are 128 apart just below 2^31 and 256 apart just above it, so 2147483520 and
    // -2147483904 are the nearest neighbours of the limits. In C++ a cast from a float outside the
    // int range is undefined, so the range has to be settled before the cast.
    const std::vector<std::pair<float, int>> cases = {
        {2.9f, 2},
        {-2.9f, -2},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {2147483648.0f, INT_MAX},
        {-2147483648.0f, INT_MIN},  // -2^31 itself fits
        {-2147483904.0f, INT_MIN},
        {FLT_MAX, INT_MAX},
        {-FLT_MAX, INT_MIN},
        {INFINITY, INT_MAX},
        {-INFINITY, INT_MIN},
        {NAN, 0},
    };
    for (const auto& [f, expected] : cases) EXPECT_EQ(Mathf::ToIntSaturated(f), expected) << f;
}

TEST(Mathf, RoundingToIntHoldsHugeValuesAndNaNToTheIntRange) {
    const float huge[] = {1e20f, -1e20f, INFINITY, -INFINITY, NAN};
    for (float f : huge) {
        // Adds the input to each failure below, since the three checks share one expected value.
        SCOPED_TRACE(f);
        // NaN must be tested first: NaN > 0 is false, which would select INT_MIN.
        const int expected = std::isnan(f) ? 0 : (f > 0 ? INT_MAX : INT_MIN);
        EXPECT_EQ(Mathf::FloorToInt(f), expected);
        EXPECT_EQ(Mathf::CeilToInt(f), expected);
        EXPECT_EQ(Mathf::RoundToInt(f), expected);
    }
    // Ties go to the even number here too, as with Round.
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
}

TEST(Mathf, ApproximatelyScalesWithMagnitude) {
    // The allowed gap grows with the operands: 0.5 passes at a million, while 0.00001 is already
    // too much at 1.
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // Near zero only a few denormals count as equal.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    // The tolerance does not shrink to nothing at zero, so the tiny Epsilon still counts as equal.
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
}

}  // namespace
}  // namespace ew
