#pragma once

#include <vector>

namespace ew {

/// One key of an AnimationCurve. Tangents are slopes (value per second) on the incoming and
/// outgoing side; an infinite tangent makes the segment a step.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v, float inSlope = 0, float outSlope = 0)
        : time(t), value(v), inTangent(inSlope), outTangent(outSlope) {}
};

/// How a curve continues outside its first and last keys.
enum class WrapMode {
    Clamp,     ///< hold the end key's value
    Loop,      ///< repeat the keyed range
    PingPong,  ///< repeat it forwards, then backwards
};

/// A float function of time drawn by designers: cubic Hermite segments between keys kept
/// sorted by time. Between keys a and b the segment uses a.outTangent and b.inTangent; if
/// either is infinite the segment holds a's value until b (a step). Outside the keys
/// `preWrapMode` (before the first) and `postWrapMode` (after the last) apply.
class AnimationCurve {
  public:
    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    /// An empty curve (evaluates to 0).
    AnimationCurve() = default;
    /// A curve with the given keys, sorted by time (keys with equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// A flat curve of `value` from `timeStart` to `timeEnd`.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    /// A straight line from (t0, v0) to (t1, v1); one key if t0 == t1.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// An S-curve from (t0, v0) to (t1, v1) with flat ends; one key if t0 == t1.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    /// The curve's value at `time`: 0 with no keys, the key's value with one key.
    float Evaluate(float time) const;

    /// Insert `key` in time order and return its index, or −1 (and change nothing) if a key
    /// already sits at that exact time.
    int AddKey(const Keyframe& key);
    /// AddKey of a key with flat tangents.
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    /// Remove the key at `index`; an index out of range does nothing.
    void RemoveKey(int index);

    /// The keys, sorted by time.
    const std::vector<Keyframe>& keys() const { return keys_; }
    /// Number of keys.
    int size() const { return static_cast<int>(keys_.size()); }
    /// Duration: time from the first key to the last (0 with fewer than two keys). Note this
    /// is a time, not the key count (that is size()).
    float length() const;

  private:
    float EvaluateInside(float time) const;

    std::vector<Keyframe> keys_;
};

}  // namespace ew
