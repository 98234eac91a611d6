#pragma once

#include <cmath>
#include <limits>

namespace ew {

struct Vec3;

/// Scalar helpers shared by gameplay and the engine. Angles are in degrees unless a name
/// says otherwise; everything is single precision so results match across platforms.
namespace Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI * 2.0f / 360.0f;
inline constexpr float Rad2Deg = 1.0f / Deg2Rad;
/// The smallest positive float (a denormal); used as "not zero" in divisions.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

/// `value` limited to [min, max]; `min` wins if the bounds are crossed.
float Clamp(float value, float min, float max);
/// `value` limited to [min, max]; `min` wins if the bounds are crossed.
int Clamp(int value, int min, int max);
/// `value` limited to [0, 1].
float Clamp01(float value);

/// a + (b - a) * t with t clamped to [0, 1].
float Lerp(float a, float b, float t);
/// a + (b - a) * t for any t.
float LerpUnclamped(float a, float b, float t);
/// Where `value` sits between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
/// Lerp between two angles along the shorter way round (t clamped).
float LerpAngle(float a, float b, float t);

/// Step `current` toward `target` by at most `maxDelta`, never past it.
float MoveTowards(float current, float target, float maxDelta);
/// MoveTowards for angles, going the shorter way round and never past the target.
float MoveTowardsAngle(float current, float target, float maxDelta);
/// Shortest signed difference target − current between two angles, in [−180, 180].
float DeltaAngle(float current, float target);

/// `t` wrapped into [0, length] (like fmod, but never negative).
float Repeat(float t, float length);
/// `t` bounced back and forth between 0 and `length`.
float PingPong(float t, float length);

/// True when a and b differ by less than a millionth of the larger or a few denormals.
bool Approximately(float a, float b);
/// 1 for zero and positive values, −1 for negative ones.
float Sign(float f);
/// Hermite ease between `from` and `to` (t clamped to [0, 1]).
float SmoothStep(float from, float to, float t);

/// f raised to p, in single precision.
float Pow(float f, float p);
/// |f|.
inline float Abs(float f) {
    return std::fabs(f);
}
/// Square root (NaN for negative f).
inline float Sqrt(float f) {
    return std::sqrt(f);
}
/// The smaller of a and b.
inline float Min(float a, float b) {
    return a < b ? a : b;
}
/// The larger of a and b.
inline float Max(float a, float b) {
    return a > b ? a : b;
}
/// The smaller of a and b.
inline int Min(int a, int b) {
    return a < b ? a : b;
}
/// The larger of a and b.
inline int Max(int a, int b) {
    return a > b ? a : b;
}
/// Largest integer not above f.
inline float Floor(float f) {
    return std::floor(f);
}
/// Smallest integer not below f.
inline float Ceil(float f) {
    return std::ceil(f);
}
/// Nearest integer; halves go to the even neighbour (2.5 → 2, 3.5 → 4).
inline float Round(float f) {
    return std::nearbyint(f);
}
/// f truncated toward zero as an int, held to the int range, NaN as 0: for values that a
/// hand-edited file or a runaway sum can push anywhere, where a plain cast is undefined.
inline int ToIntSaturated(float f) {
    constexpr float kTwoTo31 = 2147483648.0f;  // exact in a float; INT_MAX is not
    if (std::isnan(f)) return 0;
    if (f >= kTwoTo31) return std::numeric_limits<int>::max();
    if (f < -kTwoTo31) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}
/// Floor(f) as an int (held to the int range like ToIntSaturated).
inline int FloorToInt(float f) {
    return ToIntSaturated(std::floor(f));
}
/// Ceil(f) as an int (held to the int range).
inline int CeilToInt(float f) {
    return ToIntSaturated(std::ceil(f));
}
/// Round(f) as an int (halves to even; held to the int range).
inline int RoundToInt(float f) {
    return ToIntSaturated(std::nearbyint(f));
}
/// Sine of an angle in radians.
inline float Sin(float rad) {
    return std::sin(rad);
}
/// Cosine of an angle in radians.
inline float Cos(float rad) {
    return std::cos(rad);
}
/// Tangent of an angle in radians.
inline float Tan(float rad) {
    return std::tan(rad);
}
/// Arc sine in radians.
inline float Asin(float f) {
    return std::asin(f);
}
/// Arc cosine in radians.
inline float Acos(float f) {
    return std::acos(f);
}
/// Arc tangent in radians.
inline float Atan(float f) {
    return std::atan(f);
}
/// Angle in radians of the point (x, y), in [−π, π].
inline float Atan2(float y, float x) {
    return std::atan2(y, x);
}
/// e raised to f.
inline float Exp(float f) {
    return std::exp(f);
}
/// Natural logarithm.
inline float Log(float f) {
    return std::log(f);
}

/// Critically damped approach of `current` to `target`, taking about `smoothTime` seconds.
/// `velocity` is the caller's state, carried between calls. The step never overshoots the
/// target: when it would, the result is the target and `velocity` becomes 0. With
/// `maxSpeed`, the distance taken into account is limited to maxSpeed × smoothTime.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
/// SmoothDamp for angles in degrees, going the shorter way round.
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = Infinity);
/// The vector form of SmoothDamp (same as Vec3::SmoothDamp).
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed = Infinity);

}  // namespace Mathf
}  // namespace ew
