#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorStateInfo.h"
#include "platform/anim/HumanBodyBones.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace ew {

class AnimationSystem;
class StateMachineBehaviour;
class RootMotionReceiver;
class ViewVolumes;

/// Whether an animator nobody can see still poses its bones.
enum class AnimatorCullingMode : std::uint8_t {
    /// Always sample the clips and write the bones.
    AlwaysAnimate,
    /// While no camera that draws the scene can see any renderer under the
    /// animator's object (nor the shadow it casts), the state machine runs on
    /// as always but the clips are not sampled and no bone is written.
    CullUpdateTransforms,
};
template <>
struct EnumNames<AnimatorCullingMode> {
    static constexpr std::string_view names[] = {"AlwaysAnimate", "CullUpdateTransforms"};
};

/// Plays an animator controller on its object's bones (the children its clips
/// name by path). Animators step in phase 7 of the frame, in creation order:
/// each layer advances its state (firing the clips' events on the components
/// of this object), takes at most one transition, notifies the states'
/// behaviours, then the pose is written to the bones and the root motion is
/// applied (or handed to a RootMotionReceiver on this object).
///
/// With `cullingMode` CullUpdateTransforms an animator advances its states,
/// parameters, behaviours, events and root motion in its step as always, but
/// writes its pose only in the render phase, before anything is drawn, and
/// only if a camera that draws the scene can see it then (see ViewVolumes):
/// once the cameras have been placed for the frame. Out of view its bones stay
/// where they were; the first frame it can be seen again they take the pose
/// at once. Game code must not read its bones (between its step and drawing
/// they hold the last frame's pose, out of view the last pose seen). Bones
/// that no clip of the playing states animates keep the pose they had when the
/// animator went out of view.
///
/// Transitions are not interrupted: a layer blending from one state to
/// another finishes the blend before it takes the next transition. During the
/// blend the current state is still the source; the destination is "next".
class Animator : public Component {
    EW_COMPONENT(Animator, Component)
public:
    /// Maps a humanoid bone to the path of a child of this object.
    struct HumanBone {
        EW_STRUCT()
        HumanBodyBones bone = HumanBodyBones::Hips;
        std::string path;
        template <class F>
        static void Describe(F& f) {
            f("bone", &HumanBone::bone);
            f("path", &HumanBone::path);
        }
    };

    AnimatorControllerPtr controller;
    /// Move the object by the clips' root motion (when no RootMotionReceiver takes it).
    bool applyRootMotion = true;
    /// Multiplies every state's playback and the blend times; 0 freezes the animator.
    float speed = 1;
    /// Step with the unscaled frame time (keeps animating while the game is paused).
    bool unscaledTime = false;
    /// Humanoid bones that are not found by their own name under this object.
    std::vector<HumanBone> humanBones;
    /// Whether the pose is written while nobody can see the object.
    AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("controller", &Animator::controller);
        f("applyRootMotion", &Animator::applyRootMotion);
        f("speed", &Animator::speed, Range{-100, 100});
        f("unscaledTime", &Animator::unscaledTime);
        f("humanBones", &Animator::humanBones);
        f("cullingMode", &Animator::cullingMode);
    }

    Animator();
    ~Animator() override;

    /// Joins (leaves) the world's AnimationSystem; re-enabling restarts the
    /// controller from its default states and parameter values.
    void OnEnable() override;
    void OnDisable() override;

    /// The hash of a parameter, state or tag name (32-bit FNV-1a): the same
    /// text gives the same number in every run and build.
    static int StringToHash(std::string_view text);

    // --- parameters, by name or by hash ---
    /// Set or read a parameter of the controller. Unknown names and a type that
    /// does not match warn once per controller and name, and change nothing;
    /// getters then return 0 / false.
    void SetFloat(std::string_view name, float value);
    void SetFloat(int hash, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int hash) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int hash, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int hash) const;
    void SetBool(std::string_view name, bool value);
    void SetBool(int hash, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int hash) const;
    /// A trigger stays set until a transition that tests it fires (which resets it)
    /// or until ResetTrigger.
    void SetTrigger(std::string_view name);
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int hash);
    /// True while the trigger is set and not yet consumed.
    bool GetTrigger(std::string_view name) const;

    // --- states ---
    int layerCount() const;
    /// The state layer `layer` plays (the source while it blends). Invalid info
    /// (valid == false) for a layer that does not exist.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The state a layer blends into; invalid when it is not blending.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    /// True while `layer` blends from its current state into the next.
    bool IsInTransition(int layer) const;
    float GetLayerWeight(int layer) const;
    /// Layer 0 always plays at full weight; other layers take 0 to 1.
    void SetLayerWeight(int layer, float weight);
    /// Switch `layer` to the named state at its next step, at once (exit, then
    /// enter). An unknown state warns and does nothing.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
    /// Blend `layer` into the named state over `seconds`, starting at its next step.
    void CrossFade(std::string_view stateName, float seconds, int layer = 0);

    // --- root motion, from the last step ---
    /// World-space velocity of the root (units per second; zero when dt was 0).
    Vec3 velocity() const { return velocity_; }
    /// World-space angular velocity of the root (radians per second, axis × rate).
    Vec3 angularVelocity() const { return angularVelocity_; }
    /// World-space move of the root in the last step.
    Vec3 deltaPosition() const { return deltaPosition_; }
    /// Turn of the root in the last step, in the object's own frame
    /// (new rotation = old rotation * deltaRotation).
    Quat deltaRotation() const { return deltaRotation_; }
    /// True when the controller's current clips carry root motion.
    bool hasRootMotion() const { return hasRootMotion_; }

    // --- culling ---
    /// True while the bones hold an older pose than the states: from the step of
    /// an animator that culls to the render phase, and after that while nobody
    /// can see it.
    bool poseCulled() const { return posePending_; }
    /// The radius, in this object's own units, of a sphere round its origin that
    /// holds every renderer under it in any pose its clips give and wherever
    /// its bones turn; infinite when no such bound is known (a skin bound to
    /// bones elsewhere). Taken when the animator binds (see Rebind).
    float viewRadius() const;

    // --- bones ---
    /// The transform of a humanoid bone: the `humanBones` mapping if it names
    /// one, else the first descendant (depth first) named like the bone
    /// ("Head"). nullptr when there is none. Do not keep the pointer across frames.
    Transform* GetBoneTransform(HumanBodyBones bone) const;
    /// The first descendant named `name` (depth first), or nullptr.
    Transform* FindBone(std::string_view name) const;

    /// Look the clips' bones up again (after the rig under this object changed),
    /// and take up a controller that was replaced. Asked for from an event or a
    /// behaviour, it happens at the start of the next step.
    void Rebind();

    /// One animator step of `dt` seconds (already scaled for this animator's
    /// clock). The AnimationSystem calls it in phase 7; tests may call it directly.
    void Step(float dt);

private:
    friend class AnimationSystem;
    struct ParamValue {
        float f = 0;
        int i = 0;
        bool b = false;  // bools and triggers
    };
    struct Playing {
        int state = -1;
        double time = 0;  // normalised, unwrapped (double: long sessions keep their precision)
        bool fresh = true;  // events at the very start still to fire
    };
    struct LayerRun {
        Playing current;
        Playing next;
        bool inTransition = false;
        float transitionTime = 0;
        float transitionDuration = 0;
        float weight = 1;
        bool started = false;  // default state entered
        int requestState = -1;  // Play / CrossFade waiting for the next step
        float requestTime = 0;
        float requestFade = -1;  // < 0: Play
    };
    /// A bone's local pose from one state, one layer or the whole blend.
    struct BonePose {
        Vec3 position;
        Quat rotation;
        std::uint8_t set = 0;  // bit 0 position, bit 1 rotation
    };
    /// What writing a bone needs, together: its transform and its rest pose.
    struct Bone {
        // The transform of `object`, as resolved when GameObject::componentChangeCount()
        // was `bonesResolved_`: no object has been destroyed since, so it still holds.
        Transform* transform = nullptr;
        Ref<GameObject> object;
        Vec3 restPosition;
        Quat restRotation;
    };

    void bind();
    void bindBones();
    void ensureBound() const;
    int parameter(int hash, std::string_view name, AnimatorParameterType type) const;
    void warnOnce(int key, const std::string& text) const;
    float stateSpeed(const AnimatorState& s) const;
    AnimatorStateInfo info(int layer, const Playing& p) const;
    void stepLayer(int layer, float dt);
    const AnimatorState& stateOf(int layer, int state) const;
    double startTime(int layer, int state, float normalizedTime) const;
    void advance(int layer, Playing& p, float dt, float weight, bool rootMotion);
    void notifyUpdate(int layer, const Playing& p);
    bool conditionsHold(const AnimatorTransition& t) const;
    bool exitTimeReached(int layer, const AnimatorTransition& t, const Playing& p) const;
    void startTransition(int layer, const AnimatorTransition& t);
    void begin(int layer, int state, float normalizedTime, float fade);
    void enter(int layer, const Playing& p);
    void exit(int layer, const Playing& p);
    void fireEvents(const AnimatorState& s, double from, double to, bool includeStart);
    void addRootMotion(const AnimatorState& s, double from, double to, float weight);
    void sampleState(const AnimatorState& s, double normalizedTime, BonePose* out) const;
    /// Blends `from` into `to` by `w`, bone by bone, into `from` (a bone only one
    /// of the two animates blends with its rest pose).
    void blendInto(BonePose* from, const BonePose* to, float w) const;
    void resolveBones();
    void writePose();
    void moveRoot(float dt);
    RootMotionReceiver* findRootMotionReceiver();
    bool inView(const ViewVolumes& views);
    /// Whether a sphere of `radius` (this object's units, known) round `t` may be seen.
    static bool sphereInView(const ViewVolumes& views, const Transform& t, float radius);
    /// Tells the system that what it noted of this animator in its last walk may no
    /// longer hold (stepped outside the walk, bones bound again).
    void poseInputsChanged();
    /// Called before drawing: writes the pose left unwritten by the step if the animator can be seen.
    void writePoseIfSeen(const ViewVolumes& views);
    void computeViewRadius();

    // What every step reads comes first and together, so that each of a crowd's
    // animators touches few cache lines: the controller, parameters and layers, the
    // root motion, the flags and the receiver found; then what writing the pose reads.
    AnimatorControllerPtr bound_;
    std::vector<ParamValue> params_;
    std::vector<LayerRun> layers_;

    // Root motion: this step's move, accumulated by advance() in the root's frame
    // (the turn as a weighted sum of quaternions, normalised at the end).
    Vec3 rootMove_;
    Quat rootTurn_{0, 0, 0, 0};
    Vec3 velocity_, angularVelocity_, deltaPosition_;
    Quat deltaRotation_;
    bool hasRootMotion_ = false;
    bool rootMoved_ = false;  // some clip moved the root this step
    // Culling: a pose left unwritten, and the bound round the origin (-1: to be taken).
    bool posePending_ = false;
    bool stepping_ = false;
    bool rebindPending_ = false;  // Rebind() asked for during a step
    bool resetOnEnable_ = false;
    bool hasBehaviours_ = false;  // some state has behaviours (most controllers have none)
    float viewRadius_ = -1;
    AnimationSystem* system_ = nullptr;  // while enabled; the world's service outlives us
    // The receiver that takes the root motion (the first enabled one), as found when
    // GameObject::componentChangeCount() was `receiverSeen_`: while it stays there, no
    // component anywhere came, went or was enabled or disabled, so it is still the one.
    RootMotionReceiver* receiver_ = nullptr;
    std::uint64_t receiverSeen_ = ~std::uint64_t{0};

    std::vector<Bone> bones_;
    std::uint64_t bonesResolved_ = ~std::uint64_t{0};  // see Bone::transform
    // One entry per bone: the blended pose to write, and scratch for blends (the
    // state blended into, a layer above the first).
    std::vector<BonePose> pose_, sample_, layer_;

    // Behaviour instances of every state, flattened: states of layer 0 first.
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours_;
    std::vector<std::vector<std::uint32_t>> stateFirstBehaviour_;  // per layer, per state (+1 end)

    // The components of this object that take root motion, in component order. When
    // some component changed somewhere, the list is looked for again if this object's
    // components are no longer the ones seen: their count or the last one's serial
    // (components are appended, serials only grow).
    struct Receiver {
        Ref<Component> component;
        RootMotionReceiver* receiver = nullptr;  // valid while `component` resolves
    };
    std::vector<Receiver> receivers_;
    std::size_t componentCountSeen_ = static_cast<std::size_t>(-1);
    std::uint64_t lastComponentSeen_ = 0;
};

}  // namespace ew
