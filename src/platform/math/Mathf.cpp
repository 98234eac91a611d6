/*
 * Implements scalar clamping, interpolation, wrapping and smoothing. The angle functions use
 * Repeat to find the shorter turn, then hand an unwrapped angle to the linear versions, so results
 * may leave 0–360. SmoothDamp keeps its state in the caller's velocity, which must be passed back
 * on the next call.
 */
#include "platform/math/Mathf.h"

#include <algorithm>

#include "platform/math/Vec3.h"

namespace ew::Mathf {

float Clamp(float value, float min, float max) {
    // NaN fails both comparisons and is returned unchanged.
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value) {
    // Avoids 0 / 0. Reversed bounds still work: a = 10, b = 0, value = 2.5 gives 0.75.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    // From 350 to 10 the wrapped difference is 20, so t = 0.5 returns 360 rather than 0.
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Returns the target as given, not the nearest equivalent angle. From 350 to 10, a step of 30
    // returns 10, but a step of 5 returns 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // A difference of exactly 180 stays positive; 270 becomes −90.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Repeat(float t, float length) {
    // The clamp guards against t - floor(t/length)*length landing an ulp outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // With length 5, t = 7 gives 5 − |7 − 5| = 3, on the way back down.
    return length - std::fabs(t - length);
}

bool Approximately(float a, float b) {
    // The denormal floor lets two zeros pass the strict comparison, since their relative tolerance
    // is 0.
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

float Sign(float f) {
    return f >= 0.0f ? 1.0f : -1.0f;
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Pow(float f, float p) {
    return std::pow(f, p);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // Keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A cheap Padé-style approximation of exp(-x), stable for any step length.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    // Aims at the speed-limited target from here on; originalTarget is kept for the overshoot
    // test.
    target = current - change;
    // Must be computed from the old velocity, before the next line replaces it.
    const float k = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * k) * e;
    float result = target + (change + k) * e;
    // The two sides match when the result has crossed the target from either direction; landing
    // exactly on it from above also counts.
    if ((originalTarget - current > 0.0f) == (result > originalTarget)) {
        result = originalTarget;
        velocity = 0.0f;
    }
    return result;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
    // Moves the target to within half a turn of current: 350 toward 10 becomes 350 toward 370.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed) {
    return Vec3::SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

}  // namespace ew::Mathf
