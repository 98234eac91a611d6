#include "platform/math/Random.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace ew {
namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::uint32_t Rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

}  // namespace

void Random::seed(std::uint64_t seed) {
    // SplitMix64 spreads similar seeds (0, 1, 2 …) into unrelated states.
    std::uint64_t sm = seed;
    const std::uint64_t a = SplitMix64(sm);
    const std::uint64_t b = SplitMix64(sm);
    s_[0] = static_cast<std::uint32_t>(a);
    s_[1] = static_cast<std::uint32_t>(a >> 32);
    s_[2] = static_cast<std::uint32_t>(b);
    s_[3] = static_cast<std::uint32_t>(b >> 32);
    // The all-zero state is the one xoshiro can never leave.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Random::NextUInt() {
    const std::uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

std::uint32_t Random::NextBelow(std::uint32_t bound) {
    if (bound == 0) return 0;
    // Lemire's multiply-and-reject: unbiased, and rarely draws more than once.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt()) * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        const std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt()) * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const auto width = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + NextBelow(width));
}

float Random::Range(float min, float max) {
    return FloatStep(min, max, NextBelow(kFloatSteps + 1));
}

float Random::FloatStep(float min, float max, std::uint32_t step) {
    // The top step returns `max` itself: min + (max - min) can round to a neighbour of max.
    if (step >= kFloatSteps) return max;
    const float v =
        min + (max - min) * (static_cast<float>(step) / static_cast<float>(kFloatSteps));
    const float lo = std::fmin(min, max);
    const float hi = std::fmax(min, max);
    return Mathf::Clamp(v, lo, hi);
}

float Random::value() {
    return Range(0.0f, 1.0f);
}

Vec3 Random::insideUnitSphere() {
    // Rejection from the cube keeps the density uniform; about half the draws are kept.
    // One draw per statement: the order of a call's arguments differs between compilers, and
    // seeded worlds must come out the same from every build. z, y, x is the order the game's
    // worlds have always been made in.
    for (;;) {
        const float z = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float x = Range(-1.0f, 1.0f);
        const Vec3 p(x, y, z);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        const float y = Range(-1.0f, 1.0f);  // y first, as above
        const float x = Range(-1.0f, 1.0f);
        const Vec2 p(x, y);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vec3 Random::onUnitSphere() {
    // Uniform height and azimuth give a uniform direction (Archimedes' hat-box theorem).
    const float z = Range(-1.0f, 1.0f);
    const float phi = Range(0.0f, 2.0f * Mathf::PI);
    const float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Quat Random::rotation() {
    // Shoemake's method: three uniforms map to a uniformly distributed unit quaternion.
    const float u1 = value();
    const float u2 = Range(0.0f, 2.0f * Mathf::PI);
    const float u3 = Range(0.0f, 2.0f * Mathf::PI);
    const float a = std::sqrt(1.0f - u1);
    const float b = std::sqrt(u1);
    return Quat::Normalize(
        {a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

Random& Random::global() {
    static Random instance;
    return instance;
}

void Random::InitState(std::uint64_t seed) {
    global().seed(seed);
}

}  // namespace ew
