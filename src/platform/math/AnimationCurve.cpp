/*
 * Evaluates a keyed curve by folding a time outside the key range back into it, finding the two
 * keys around it and blending them with a cubic. The binary searches in insertion and evaluation
 * rely on the keys being in time order, which the constructor sets up by sorting and later edits
 * preserve.
 */
#include "platform/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/math/Mathf.h"

namespace ew {
namespace {

bool EarlierThan(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Keys sharing a time are kept and form a jump: from that time on, the last of them supplies
    // the value.
    std::stable_sort(keys_.begin(), keys_.end(), EarlierThan);
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return Linear(timeStart, value, timeEnd, value);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    const float slope = (v1 - v0) / (t1 - t0);
    // No segment reads the outer tangents, left at 0, until a key is added beyond that end.
    return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
    return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

float AnimationCurve::length() const {
    if (keys_.size() < 2) return 0.0f;
    return keys_.back().time - keys_.front().time;
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // This is the first key not earlier than the new one, so one equality test finds a duplicate.
    // With keys at 0, 1 and 3, a key at 2 gets index 2 and the key at 3 moves to index 3.
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierThan);
    if (at != keys_.end() && at->time == key.time) return -1;
    const auto index = at - keys_.begin();
    // Take the index before inserting: the insert may move the storage.
    keys_.insert(at, key);
    return static_cast<int>(index);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= size()) return;
    keys_.erase(keys_.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    const float first = keys_.front().time;
    const float last = keys_.back().time;
    const float span = last - first;
    if (time < first || time > last) {
        const WrapMode mode = time < first ? preWrapMode : postWrapMode;
        // A curve with no duration has nothing to repeat.
        if (mode == WrapMode::Clamp || span <= 0.0f) {
            return time < first ? keys_.front().value : keys_.back().value;
        }
        // With keys from 1 to 3, time 3.5 becomes 1.5 under Loop and 2.5 under PingPong.
        time = first + (mode == WrapMode::Loop ? Mathf::Repeat(time - first, span)
                                               : Mathf::PingPong(time - first, span));
    }
    return EvaluateInside(time);
}

float AnimationCurve::EvaluateInside(float time) const {
    // The right key is strictly later than `time` and the left one is not, so dt below is above
    // zero even with duplicate times.
    const auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                        [](float t, const Keyframe& k) { return t < k.time; });
    if (right == keys_.begin()) return keys_.front().value;
    // A time exactly on the last key ends here.
    if (right == keys_.end()) return keys_.back().value;
    const Keyframe& k0 = *(right - 1);
    const Keyframe& k1 = *right;
    // Must precede the blend: at t = 0 an infinite tangent would be multiplied by zero and give
    // NaN.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    const float dt = k1.time - k0.time;
    const float t = (time - k0.time) / dt;
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Hermite basis; tangents are slopes per second, so they are scaled by the segment length.
    const float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    const float h10 = t3 - 2.0f * t2 + t;
    const float h01 = -2.0f * t3 + 3.0f * t2;
    const float h11 = t3 - t2;
    // For Linear(0, 0, 2, 4) at time 1, t is 0.5 and the terms are 0 + 0.5 + 2 - 0.5 = 2.
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

}  // namespace ew
