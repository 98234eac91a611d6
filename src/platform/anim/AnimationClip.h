#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace ew {

struct LoadContext;

/// A position (or any 3-vector) at a time of a clip, in seconds.
struct Vec3Key {
    float time = 0;
    Vec3 value;
};

/// A rotation at a time of a clip, in seconds.
struct QuatKey {
    float time = 0;
    Quat value;
};

/// The keyed local position and rotation of one bone. Either list may be empty
/// (that channel is not animated by the clip). Keys are sorted by time.
struct BoneCurve {
    std::string path;  // from the animator's object: "Hips/Spine/Neck1"
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
};

/// A call made when playback passes `time`: the method `function` of every
/// component of the animator's object that answers it, with `stringParameter`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string stringParameter;
};

/// A keyframed animation: bone curves, an optional root track for root motion
/// and events. Immutable once loaded; shared by every controller state that
/// plays it.
///
/// Between keys positions interpolate linearly and rotations along the shorter
/// arc (normalised lerp); before the first and after the last key the end
/// key's value holds.
class AnimationClip {
public:
    std::string name;
    /// Seconds of one cycle (at least a millisecond).
    float length = 1;
    /// A looping clip repeats when playback passes its end; a non-looping one holds its last pose.
    bool loop = false;
    std::vector<BoneCurve> curves;
    /// The root's travel in the clip's own frame (+Z forward); empty = no root motion.
    std::vector<Vec3Key> rootPosition;
    std::vector<QuatKey> rootRotation;
    /// Sorted by time.
    std::vector<AnimationEvent> events;

    bool hasRootMotion() const { return !rootPosition.empty() || !rootRotation.empty(); }

    /// The value of a track at `time` seconds (clamped to the keys). An empty
    /// track gives zero / identity.
    static Vec3 Sample(const std::vector<Vec3Key>& keys, float time);
    static Quat Sample(const std::vector<QuatKey>& keys, float time);

    /// The root's move from clip time `from` to clip time `to` (seconds, each in
    /// [0, length]), expressed in the root's frame at `from`: where the root
    /// went and how it turned. Playing backwards gives the reverse move.
    void RootDelta(float from, float to, Vec3& deltaPosition, Quat& deltaRotation) const;

    /// Reads a clip file (format in docs/animation-audio.md). Errors throw
    /// ContentError through `ctx`, naming the place in the file.
    static std::shared_ptr<AnimationClip> FromJson(std::string name, const nlohmann::json& j,
                                                   LoadContext& ctx);
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace ew
