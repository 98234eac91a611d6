#pragma once

#include <cstdint>

#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace ew {

/// A small, fast, seeded generator (xoshiro128**, seeded through SplitMix64). The same seed
/// gives the same sequence on every platform and build, which replays and the determinism
/// check rely on. Not for anything security related.
///
/// The game draws from Random::global(), seeded once from `--seed`; systems that need their
/// own stream (so that adding a draw elsewhere does not change theirs) own a Random.
class Random {
  public:
    /// A generator started from `seed`.
    explicit Random(std::uint64_t seed = 0) { this->seed(seed); }

    /// Restart the sequence from `seed`.
    void seed(std::uint64_t seed);

    /// The next raw 32 random bits.
    std::uint32_t NextUInt();
    /// A uniform integer in [0, bound) without modulo bias; 0 if bound is 0.
    std::uint32_t NextBelow(std::uint32_t bound);

    /// A uniform integer in [min, max): `max` itself is never returned. Returns `min` if
    /// max <= min.
    int Range(int min, int max);
    /// A uniform float in [min, max] with both ends reachable (2^24 + 1 evenly spaced steps).
    /// min > max is allowed and gives a value in [max, min].
    float Range(float min, float max);
    /// A uniform float in [0, 1], both ends included.
    float value();

    /// Float ranges draw one of kFloatSteps + 1 evenly spaced steps.
    static constexpr std::uint32_t kFloatSteps = 1u << 24;
    /// The value of float step `step` (0 … kFloatSteps) in [min, max]: step 0 is exactly
    /// `min` and step kFloatSteps exactly `max`.
    static float FloatStep(float min, float max, std::uint32_t step);

    /// A uniform point inside (or on) the unit sphere.
    Vec3 insideUnitSphere();
    /// A uniform point inside (or on) the unit circle.
    Vec2 insideUnitCircle();
    /// A uniform unit-length direction.
    Vec3 onUnitSphere();
    /// A uniformly distributed rotation.
    Quat rotation();

    /// The process-wide generator that game code draws from.
    static Random& global();
    /// Reseed the process-wide generator (done once at start from `--seed`).
    static void InitState(std::uint64_t seed);

  private:
    std::uint32_t s_[4] = {};
};

}  // namespace ew
