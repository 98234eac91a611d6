#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/AnimationClip.h"

namespace ew {

struct LoadContext;
struct CloneContext;
class StateMachineBehaviour;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

/// A named value that game code sets and transitions test.
struct AnimatorParameter {
    std::string name;
    int nameHash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode {
    If,        ///< bool true, or trigger set
    IfNot,     ///< bool false
    Greater,   ///< float or int above the threshold
    Less,      ///< float or int below the threshold
    Equals,    ///< int equal to the threshold
    NotEqual,  ///< int not equal to the threshold
};

struct AnimatorCondition {
    int parameter = 0;  // index into AnimatorController::parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    /// The parameter is a float (Greater and Less compare its float, else its int).
    bool isFloat = false;
};

/// A way from one state (or from any state) to another. It fires when all its
/// conditions hold and, with an exit time, once the source state has played
/// that far. The triggers among its conditions are consumed when it fires.
struct AnimatorTransition {
    int destination = 0;  // state index in the layer
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    /// Normalised time of the source: below 1 it is checked in every cycle
    /// (the part of the cycle), from 1 on against the whole played time.
    float exitTime = 0;
    float duration = 0;  ///< seconds of cross-fade; 0 switches at once
    float offset = 0;    ///< normalised time at which the destination starts
    /// Any-state transitions only: may it restart the state that is playing?
    bool canTransitionToSelf = true;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    std::string tag;
    int tagHash = 0;
    AnimationClipPtr clip;  // none: the state holds the pose, one cycle is a second
    float speed = 1;
    int speedParameter = -1;  // a float parameter multiplying `speed`, or -1
    std::vector<AnimatorTransition> transitions;
    /// Prototypes; every animator plays with its own copies.
    std::vector<std::shared_ptr<const StateMachineBehaviour>> behaviours;
    /// For each curve of `clip`, its index in AnimatorController::bonePaths.
    std::vector<int> curveBindings;

    float length() const { return clip ? clip->length : 1.0f; }
    bool loop() const { return clip && clip->loop; }
};

struct AnimatorLayer {
    std::string name;
    /// Layer 0 always plays at full weight; higher layers override the bones
    /// their clips animate, by this weight.
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    /// Checked before the current state's own transitions, in order.
    std::vector<AnimatorTransition> anyStateTransitions;
};

/// The state machine an Animator plays, as authored in content/animators/.
/// Immutable once loaded and shared by every animator that names it.
class AnimatorController {
public:
    using ClipLookup = std::function<AnimationClipPtr(std::string_view name)>;

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    /// Every bone path that some state's clip animates, once each.
    std::vector<std::string> bonePaths;

    /// Index of the parameter with this name hash, or -1.
    int parameterIndex(int nameHash) const;
    /// Index of the state with this name hash in `layer`, or -1.
    int stateIndex(int layer, int nameHash) const;
    /// True the first time it is asked about `key`: animators playing this
    /// controller warn once per mistake, not once per frame and animator.
    bool firstWarning(int key) const;

    /// Reads a controller file (format in docs/animation-audio.md); clips are
    /// found by name through `clips`. Errors throw ContentError through `ctx`.
    static std::shared_ptr<AnimatorController> FromJson(std::string name, const nlohmann::json& j,
                                                        LoadContext& ctx, const ClipLookup& clips);

private:
    mutable std::vector<int> warned_;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

// An animator names its controller in a scene by name ("controller": "dragon"),
// looked up in the AnimationLibrary when the scene is read.
template <class T, class>
struct FieldType;
template <>
struct FieldType<AnimatorControllerPtr, void> {
    static const char* name();
    static void load(AnimatorControllerPtr& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const AnimatorControllerPtr& v);
    static void copy(const AnimatorControllerPtr& from, AnimatorControllerPtr& to, CloneContext&) {
        to = from;
    }
};

}  // namespace ew
