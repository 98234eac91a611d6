/*
 * Plays an animator controller on an object. Each Step advances the layers' states and blends,
 * firing clip events and behaviour callbacks on the way, then writes the blended pose to the bones
 * and moves the root. bind() copies parameters, layer weights and behaviours out of the
 * controller, and runs lazily through ensureBound(). Playback reads bound_ rather than
 * `controller`, and stepping_ keeps the tables from being rebuilt during a step, so a swapped
 * controller waits for the next one. A culling animator leaves its pose to
 * AnimationSystem::render, which tests the sphere from computeViewRadius().
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/anim/AnimationEvents.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/RootMotionReceiver.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshLibrary.h"
#include "platform/render/ViewVolumes.h"

namespace ew {

EW_REGISTER_COMPONENT(Animator)

namespace {

// Bits of BonePose::set. A value in a pose may be read only when its bit is set; without the bit
// it can be left over from an earlier pose.
constexpr std::uint8_t kHasPosition = 1;
constexpr std::uint8_t kHasRotation = 2;
// Events and root motion over more cycles than this in one step are skipped:
// only a huge dt gets there, and replaying dozens of footsteps helps nobody.
constexpr int kMaxCyclesPerStep = 8;

// Rounding down rather than towards zero makes backward playback wrap properly: frac(-0.25) is
// 0.75.
double frac(double t) { return t - std::floor(t); }

// The two rotations may come from different clips, which share no hemisphere, so the sign is
// chosen here on every call. Without it, a blend could turn the long way round.
Quat nlerp(const Quat& a, const Quat& b, float t) {
    float sign = Quat::Dot(a, b) < 0 ? -1.0f : 1.0f;
    Quat q(a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
           a.w + (sign * b.w - a.w) * t);
    return Quat::Normalize(q);
}

// (position, rotation) of a move followed by another, both in the frame where each starts.
void compose(Vec3& pos, Quat& rot, const Vec3& dPos, const Quat& dRot) {
    // The second move is given in the frame where the first one ended, so it is turned by the
    // rotation so far, and the position must be updated before the rotation. After a move that
    // ends facing +X, one metre forward adds (1, 0, 0).
    pos += rot * dPos;
    rot = Quat::Normalize(rot * dRot);
}


}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
    return valid && nameHash == Animator::StringToHash(name);
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const {
    return valid && tagHash == Animator::StringToHash(tag);
}

// This is 32-bit FNV-1a. The unsigned arithmetic may overflow and wrap, and bytes are taken as
// unsigned so that a name outside ASCII hashes alike whether char is signed or not.
int Animator::StringToHash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

Animator::Animator() = default;

Animator::~Animator() {
    // A world that is torn down destroys its objects without disabling them first.
    if (system_) system_->remove(this);
}

void Animator::OnEnable() {
    system_ = &world().service<AnimationSystem>();
    system_->add(this);
    // Like a freshly placed animator: default states and default parameter values.
    if (resetOnEnable_) {
        // Forgetting what was bound makes the next ensureBound() build everything anew from the
        // controller.
        resetOnEnable_ = false;
        bound_ = nullptr;
    }
}

void Animator::OnDisable() {
    if (system_) system_->remove(this);
    // A null system_ also tells the destructor that the animator has already left, and makes
    // poseInputsChanged() do nothing.
    system_ = nullptr;
    resetOnEnable_ = true;
}

// --- binding ---

void Animator::ensureBound() const {
    // Binding is lazy, because game code may set the controller after AddComponent and
    // read parameters before the first step; so even the getters may have to bind.
    if (stepping_) return;  // a controller swapped by an event takes effect at the next step
    if (controller != bound_ || (controller && layers_.empty())) const_cast<Animator*>(this)->bind();
}

// Starts from nothing: parameters return to their defaults, every layer to its default state, and
// the old behaviours are destroyed. bound_ is set first, since the rest, bindBones() and
// warnOnce() included, reads it.
void Animator::bind() {
    bound_ = controller;
    layers_.clear();
    params_.clear();
    behaviours_.clear();
    hasBehaviours_ = false;
    stateFirstBehaviour_.clear();
    bones_.clear();
    velocity_ = angularVelocity_ = deltaPosition_ = Vec3::zero();
    deltaRotation_ = Quat::identity();
    hasRootMotion_ = false;
    if (!bound_) return;

    params_.resize(bound_->parameters.size());
    for (std::size_t i = 0; i < params_.size(); ++i) {
        const AnimatorParameter& p = bound_->parameters[i];
        params_[i].f = p.defaultFloat;
        params_[i].i = p.defaultInt;
        params_[i].b = p.defaultBool;
    }
    layers_.resize(bound_->layers.size());
    // The weight is copied so that SetLayerWeight changes this animator alone and not the others
    // that share the controller.
    for (std::size_t l = 0; l < layers_.size(); ++l) layers_[l].weight = bound_->layers[l].weight;

    // Every animator gets its own behaviours, copied field by field from the controller's.
    CloneContext clone;
    // For each layer, the index in behaviours_ at which each state's behaviours begin, plus one
    // closing entry. States with 2, 0 and 1 behaviours on the first layer give 0, 2, 2, 3, so
    // state s owns the range from entry s up to entry s + 1, and an empty range needs no special
    // case.
    stateFirstBehaviour_.resize(bound_->layers.size());
    for (std::size_t l = 0; l < bound_->layers.size(); ++l) {
        for (const AnimatorState& st : bound_->layers[l].states) {
            stateFirstBehaviour_[l].push_back(static_cast<std::uint32_t>(behaviours_.size()));
            for (const auto& proto : st.behaviours) {
                const ClassInfo& ci = proto->classInfo();
                std::unique_ptr<Component> made = ci.make();
                for (const FieldInfo& f : ci.fields) f.copy(ci.upcastConst(proto.get()), ci.upcast(made.get()), clone);
                // `b` and `made` point to the same object; `made` lets go of it before behaviours_
                // takes it, so that it is not deleted twice.
                auto* b = dynamic_cast<StateMachineBehaviour*>(made.get());
                assert(b && "controller behaviours are checked when they are loaded");
                made.release();
                behaviours_.emplace_back(b);
            }
        }
        stateFirstBehaviour_[l].push_back(static_cast<std::uint32_t>(behaviours_.size()));
    }
    hasBehaviours_ = !behaviours_.empty();
    bindBones();
}

// Looks up the controller's bone paths below this object and takes each bone's present local
// position and rotation as its rest pose. States and parameters are untouched, which lets Rebind()
// use it alone when only the hierarchy has changed.
void Animator::bindBones() {
    const std::size_t n = bound_ ? bound_->bonePaths.size() : 0;
    bones_.assign(n, Bone{});
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& path = bound_->bonePaths[i];
        Transform* t = transform().Find(path);
        if (!t) {
            warnOnce(StringToHash(path), "animator on \"" + gameObject().name + "\": controller \"" +
                                             bound_->name + "\" animates \"" + path +
                                             "\", which is not a child of the object; that bone is left alone");
            // The empty slot stays in the list, because curveBindings refer to bones by their
            // index in bonePaths; leaving it out would shift all later bones.
            continue;
        }
        bones_[i] = Bone{t, Ref<GameObject>(&t->gameObject()), t->localPosition(), t->localRotation()};
    }
    bonesResolved_ = GameObject::componentChangeCount();
    pose_.assign(n, BonePose{});
    sample_.assign(n, BonePose{});
    layer_.assign(n, BonePose{});
    receiverSeen_ = ~std::uint64_t{0};  // look for a receiver again
    componentCountSeen_ = static_cast<std::size_t>(-1);
    // A negative radius means not computed. The new rest offsets can change how far the bones
    // reach, so the old value no longer holds.
    viewRadius_ = -1;
    poseInputsChanged();
}

void Animator::Rebind() {
    // A handler or behaviour may call this in the middle of a step, while the bones are in use;
    // the next Step carries it out before it does anything else with them.
    if (stepping_) {
        rebindPending_ = true;
        return;
    }
    rebindPending_ = false;
    if (controller != bound_ || (controller && layers_.empty())) {
        bind();
    } else {
        bindBones();
    }
}

// With a controller bound, the controller is asked whether the key is new, so animators that share
// it share that memory. Without one, a single flag serves the whole program: exchange returns
// false the first time and true from then on.
void Animator::warnOnce(int key, const std::string& text) const {
    static bool warnedUnbound = false;
    bool first = bound_ ? bound_->firstWarning(key) : !std::exchange(warnedUnbound, true);
    if (first) log::warning(text);
}

// --- parameters ---

int Animator::parameter(int hash, std::string_view name, AnimatorParameterType type) const {
    // Every parameter getter and setter comes through here, and this call is what fills params_
    // before it is indexed. A result of -1 makes setters do nothing and getters return zero or
    // false.
    ensureBound();
    // Indexed by the enum's value, so the order must follow AnimatorParameterType.
    static const char* const kTypes[] = {"float", "int", "bool", "trigger"};
    if (!bound_) {
        warnOnce(0, "animator on \"" + gameObject().name + "\" has no controller; its parameters are ignored");
        return -1;
    }
    // Only a fault builds a message: this runs for every parameter a creature sets each frame.
    auto shown = [&] { return name.empty() ? "with hash " + std::to_string(hash) : "\"" + std::string(name) + "\""; };
    int i = bound_->parameterIndex(hash);
    if (i < 0) {
        warnOnce(hash, "animator controller \"" + bound_->name + "\" has no parameter " + shown());
        return -1;
    }
    AnimatorParameterType actual = bound_->parameters[static_cast<std::size_t>(i)].type;
    if (actual != type) {
        // Mixing in the requested type gives each wrong type its own warning, apart from the one
        // for a missing parameter. Adding one keeps a type of value 0 from leaving the hash as it
        // was.
        warnOnce(hash ^ (static_cast<int>(type) + 1) * 0x9e3779b1,
                 "animator controller \"" + bound_->name + "\": parameter " + shown() + " is of type " +
                     kTypes[static_cast<int>(actual)] + ", not " + kTypes[static_cast<int>(type)]);
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    int i = parameter(StringToHash(name), name, AnimatorParameterType::Float);
    if (i >= 0) params_[static_cast<std::size_t>(i)].f = value;
}
void Animator::SetFloat(int hash, float value) {
    int i = parameter(hash, {}, AnimatorParameterType::Float);
    if (i >= 0) params_[static_cast<std::size_t>(i)].f = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = parameter(StringToHash(name), name, AnimatorParameterType::Float);
    return i >= 0 ? params_[static_cast<std::size_t>(i)].f : 0.0f;
}
float Animator::GetFloat(int hash) const {
    int i = parameter(hash, {}, AnimatorParameterType::Float);
    return i >= 0 ? params_[static_cast<std::size_t>(i)].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    int i = parameter(StringToHash(name), name, AnimatorParameterType::Int);
    if (i >= 0) params_[static_cast<std::size_t>(i)].i = value;
}
void Animator::SetInteger(int hash, int value) {
    int i = parameter(hash, {}, AnimatorParameterType::Int);
    if (i >= 0) params_[static_cast<std::size_t>(i)].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    int i = parameter(StringToHash(name), name, AnimatorParameterType::Int);
    return i >= 0 ? params_[static_cast<std::size_t>(i)].i : 0;
}
int Animator::GetInteger(int hash) const {
    int i = parameter(hash, {}, AnimatorParameterType::Int);
    return i >= 0 ? params_[static_cast<std::size_t>(i)].i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    int i = parameter(StringToHash(name), name, AnimatorParameterType::Bool);
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = value;
}
void Animator::SetBool(int hash, bool value) {
    int i = parameter(hash, {}, AnimatorParameterType::Bool);
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = value;
}
bool Animator::GetBool(std::string_view name) const {
    int i = parameter(StringToHash(name), name, AnimatorParameterType::Bool);
    return i >= 0 && params_[static_cast<std::size_t>(i)].b;
}
bool Animator::GetBool(int hash) const {
    int i = parameter(hash, {}, AnimatorParameterType::Bool);
    return i >= 0 && params_[static_cast<std::size_t>(i)].b;
}
// The trigger stays set until a transition that tests it starts, or until ResetTrigger. One set
// during a blend therefore waits, because stepLayer tests no transitions until the blend is over.
void Animator::SetTrigger(std::string_view name) {
    int i = parameter(StringToHash(name), name, AnimatorParameterType::Trigger);
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = true;
}
void Animator::SetTrigger(int hash) {
    int i = parameter(hash, {}, AnimatorParameterType::Trigger);
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    int i = parameter(StringToHash(name), name, AnimatorParameterType::Trigger);
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = false;
}
void Animator::ResetTrigger(int hash) {
    int i = parameter(hash, {}, AnimatorParameterType::Trigger);
    if (i >= 0) params_[static_cast<std::size_t>(i)].b = false;
}
bool Animator::GetTrigger(std::string_view name) const {
    int i = parameter(StringToHash(name), name, AnimatorParameterType::Trigger);
    return i >= 0 && params_[static_cast<std::size_t>(i)].b;
}

// --- states ---

int Animator::layerCount() const {
    ensureBound();
    return static_cast<int>(layers_.size());
}

// Nothing is checked here: the animator must be bound and both indices valid. Callers that may
// hold an empty Playing test for a negative state first.
const AnimatorState& Animator::stateOf(int layer, int state) const {
    return bound_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
}

// The parameter is read on each call, so changing it alters the speed of a state already playing.
// A speed of 2 with a parameter of -0.5 gives -1, which plays backwards.
float Animator::stateSpeed(const AnimatorState& s) const {
    float m = s.speedParameter >= 0 ? params_[static_cast<std::size_t>(s.speedParameter)].f : 1.0f;
    return s.speed * m;
}

AnimatorStateInfo Animator::info(int layer, const Playing& p) const {
    AnimatorStateInfo out;
    if (!bound_ || p.state < 0) return out;
    const AnimatorState& s = stateOf(layer, p.state);
    out.nameHash = s.nameHash;
    out.tagHash = s.tagHash;
    // Not wrapped: 2.25 means a quarter of the way through the third cycle.
    out.normalizedTime = static_cast<float>(p.time);
    out.length = s.length();
    out.speedMultiplier = s.speedParameter >= 0 ? params_[static_cast<std::size_t>(s.speedParameter)].f : 1.0f;
    out.speed = stateSpeed(s);
    out.loop = s.loop();
    out.valid = true;
    return out;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    ensureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    if (!L.started) {
        // Not stepped yet: report the default state, as the first step will enter it.
        Playing p;
        p.state = bound_->layers[static_cast<std::size_t>(layer)].defaultState;
        return info(layer, p);
    }
    return info(layer, L.current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    ensureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
    const LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    return L.inTransition ? info(layer, L.next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    ensureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
    return layers_[static_cast<std::size_t>(layer)].inTransition;
}

float Animator::GetLayerWeight(int layer) const {
    ensureBound();
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    ensureBound();
    // The first layer is refused along with indices out of range, as writePose() plays it at full
    // weight whatever its stored weight.
    if (layer <= 0 || layer >= static_cast<int>(layers_.size())) return;
    layers_[static_cast<std::size_t>(layer)].weight = Mathf::Clamp01(weight);
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    // The negative fade makes begin() cut to the state at once. The start time has to be set after
    // this call, which resets it to 0.
    CrossFade(stateName, -1, layer);
    if (layer >= 0 && layer < static_cast<int>(layers_.size())) {
        layers_[static_cast<std::size_t>(layer)].requestTime = normalizedTime;
    }
}

void Animator::CrossFade(std::string_view stateName, float seconds, int layer) {
    ensureBound();
    int state = bound_ ? bound_->stateIndex(layer, StringToHash(stateName)) : -1;
    if (state < 0) {
        warnOnce(StringToHash(stateName) ^ layer, "animator on \"" + gameObject().name + "\": no state \"" +
                                                      std::string(stateName) + "\" on layer " +
                                                      std::to_string(layer));
        return;
    }
    LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    // Only a request is stored here; stepLayer takes it up when it next runs for this layer. Of
    // several requests made before then, the last one wins.
    L.requestState = state;
    L.requestTime = 0;
    L.requestFade = seconds;
}

// --- bones ---

namespace {
// Searches depth first, and a child is tested before its own subtree, so the first match in that
// order is returned. An object being destroyed is skipped together with everything below it.
Transform* findDescendant(const Transform& t, std::string_view name) {
    for (Transform* c : t.children()) {
        if (c->gameObject().destroying()) continue;
        if (c->gameObject().name == name) return c;
        if (Transform* found = findDescendant(*c, name)) return found;
    }
    return nullptr;
}
}  // namespace

Transform* Animator::FindBone(std::string_view name) const { return findDescendant(transform(), name); }

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    if (bone == HumanBodyBones::LastBone) return nullptr;
    for (const HumanBone& h : humanBones) {
        // An entry in humanBones is final: if its path finds nothing the result is null, and the
        // search by bone name is not tried.
        if (h.bone == bone) return transform().Find(h.path);
    }
    return FindBone(EnumNames<HumanBodyBones>::names[static_cast<std::size_t>(bone)]);
}

// --- stepping ---

void Animator::Step(float dt) {
    // Inside the system's walk this notice is ignored. A Step called from elsewhere makes render()
    // drop its list.
    poseInputsChanged();
    if (rebindPending_) Rebind();
    ensureBound();
    rootMove_ = Vec3::zero();
    // All zeros rather than the identity, because addRootMotion sums weighted turns into it and
    // moveRoot normalises the sum; starting from the identity would pull every turn towards none.
    rootTurn_ = Quat(0, 0, 0, 0);
    hasRootMotion_ = false;
    rootMoved_ = false;
    if (!bound_) {
        velocity_ = angularVelocity_ = deltaPosition_ = Vec3::zero();
        deltaRotation_ = Quat::identity();
        return;
    }
    // From here on events and behaviours can run game code. Until the flag is cleared,
    // ensureBound() and Rebind() leave the tables alone, so references into layers_ stay valid.
    stepping_ = true;
    const float adt = dt * speed;
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) stepLayer(l, adt);
    if (cullingMode == AnimatorCullingMode::CullUpdateTransforms && system_) {
        // Whether anybody sees it is known once the cameras have been placed for the
        // frame: AnimationSystem::render writes the pose then, before drawing, if so.
        posePending_ = true;
    } else {
        writePose();
        posePending_ = false;
    }
    // Gets the plain dt, not the one scaled by `speed`, so velocities are per second of the step.
    // At speed 2 and a dt of 0.02 the clips move on by 0.04 s, and the distance covered is divided
    // by 0.02.
    moveRoot(dt);
    stepping_ = false;
}

double Animator::startTime(int layer, int state, float normalizedTime) const {
    // Offsets count from where playback starts: the end, for a state that plays backwards.
    return stateSpeed(stateOf(layer, state)) < 0 ? 1.0 - normalizedTime : normalizedTime;
}

// Runs one layer for one step: it enters the default state the first time, takes up a waiting
// request, then either carries on a blend or advances the current state and looks for a
// transition. At most one transition starts per step.
void Animator::stepLayer(int layer, float dt) {
    LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    const AnimatorLayer& def = bound_->layers[static_cast<std::size_t>(layer)];
    if (!L.started) {
        L.started = true;
        L.current = Playing{def.defaultState, startTime(layer, def.defaultState, 0), true};
        enter(layer, L.current);
    }
    if (L.requestState >= 0) {
        int state = L.requestState;
        // Cleared before begin(), whose callbacks may request yet another state; clearing it
        // afterwards would lose that request.
        L.requestState = -1;
        begin(layer, state, L.requestTime, L.requestFade);
    }
    const bool root = layer == 0;
    if (L.inTransition) {
        // The absolute value lets a blend finish even when a negative `speed` runs the clips
        // backwards.
        L.transitionTime += std::fabs(dt);
        // The share of the state being entered: 0.1 s into a blend of 0.25 s it is 0.4, and the
        // state being left moves the root with the remaining 0.6.
        float w = L.transitionDuration > 0 ? std::min(1.0f, L.transitionTime / L.transitionDuration) : 1.0f;
        advance(layer, L.current, dt, 1 - w, root);
        advance(layer, L.next, dt, w, root);
        notifyUpdate(layer, L.current);
        notifyUpdate(layer, L.next);
        if (L.transitionTime >= L.transitionDuration) {
            // The layer is settled on its new state before the exit callbacks run, so a behaviour
            // that queries the animator there sees the blend as finished. The old state survives
            // only in this copy.
            Playing old = L.current;
            L.current = L.next;
            L.next = Playing{};
            L.inTransition = false;
            exit(layer, old);
        }
        return;
    }
    advance(layer, L.current, dt, 1, root);
    notifyUpdate(layer, L.current);
    if (L.requestState >= 0) return;  // a behaviour asked for a state: that wins
    for (const AnimatorTransition& t : def.anyStateTransitions) {
        // Without this test, a condition that stays true would restart its own destination again
        // and again.
        if (!t.canTransitionToSelf && t.destination == L.current.state) continue;
        if (conditionsHold(t)) {
            startTransition(layer, t);
            return;
        }
    }
    for (const AnimatorTransition& t : stateOf(layer, L.current.state).transitions) {
        if (exitTimeReached(layer, t, L.current) && conditionsHold(t)) {
            startTransition(layer, t);
            return;
        }
    }
}

// All conditions must hold, so a transition without conditions depends on its exit time alone.
// Equals and NotEqual compare the int value and drop any fraction of the threshold.
bool Animator::conditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const ParamValue& v = params_[static_cast<std::size_t>(c.parameter)];
        const float value = c.isFloat ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v.b; break;
            case AnimatorConditionMode::IfNot: ok = !v.b; break;
            case AnimatorConditionMode::Greater: ok = value > c.threshold; break;
            case AnimatorConditionMode::Less: ok = value < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(c.threshold); break;
            case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::exitTimeReached(int layer, const AnimatorTransition& t, const Playing& p) const {
    if (!t.hasExitTime) return true;
    const AnimatorState& s = stateOf(layer, p.state);
    // How far playback has come from its start, whichever way the state plays.
    const double progress = stateSpeed(s) < 0 ? 1.0 - p.time : p.time;
    // On a looping state an exit time below 1 is tested within each cycle: with 0.9, a progress of
    // 3.95 passes and 4.1 does not. An exit time of 2.5 instead waits until two and a half cycles
    // have been played in all.
    if (t.exitTime < 1 && s.loop()) return frac(progress) >= t.exitTime;
    return progress >= t.exitTime;
}

void Animator::startTransition(int layer, const AnimatorTransition& t) {
    // Only the triggers this transition tests are used up, and before begin() calls any behaviour,
    // so a trigger set again by such a callback is kept for later.
    for (const AnimatorCondition& c : t.conditions) {
        if (bound_->parameters[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger) {
            params_[static_cast<std::size_t>(c.parameter)].b = false;
        }
    }
    begin(layer, t.destination, t.offset, t.duration);
}

// Goes to a state, either at once or over `fade` seconds. Without a fade it leaves both sides of a
// running blend, destination first, and then enters the new state. With a fade the current state
// keeps playing, and the new one's weight starts from 0.
void Animator::begin(int layer, int state, float normalizedTime, float fade) {
    LayerRun& L = layers_[static_cast<std::size_t>(layer)];
    Playing fresh{state, startTime(layer, state, normalizedTime), true};
    if (fade <= 0) {
        // The layer's slots are overwritten before the callbacks run, so the states being left are
        // kept as copies for exit().
        Playing old = L.current;
        Playing oldNext = L.next;
        bool wasBlending = L.inTransition;
        L.inTransition = false;
        L.next = Playing{};
        L.current = fresh;
        if (wasBlending) exit(layer, oldNext);
        exit(layer, old);
        enter(layer, L.current);
        return;
    }
    if (L.inTransition) {
        // A cross-fade asked for while blending replaces the blend's destination.
        Playing oldNext = L.next;
        L.next = fresh;
        exit(layer, oldNext);
    } else {
        L.next = fresh;
        L.inTransition = true;
    }
    L.transitionTime = 0;
    L.transitionDuration = fade;
    enter(layer, L.next);
}

void Animator::enter(int layer, const Playing& p) {
    if (p.state < 0) return;
    const auto& first = stateFirstBehaviour_[static_cast<std::size_t>(layer)];
    std::uint32_t b = first[static_cast<std::size_t>(p.state)], e = first[static_cast<std::size_t>(p.state) + 1];
    if (b == e) return;
    // Taken once, so all behaviours of the state get the same values even if one of them changes a
    // parameter.
    AnimatorStateInfo si = info(layer, p);
    for (std::uint32_t i = b; i < e; ++i) behaviours_[i]->OnStateEnter(*this, si, layer);
}

void Animator::exit(int layer, const Playing& p) {
    if (p.state < 0) return;
    const auto& first = stateFirstBehaviour_[static_cast<std::size_t>(layer)];
    std::uint32_t b = first[static_cast<std::size_t>(p.state)], e = first[static_cast<std::size_t>(p.state) + 1];
    if (b == e) return;
    AnimatorStateInfo si = info(layer, p);
    for (std::uint32_t i = b; i < e; ++i) behaviours_[i]->OnStateExit(*this, si, layer);
}

void Animator::notifyUpdate(int layer, const Playing& p) {
    // Every step of every layer comes here; most controllers have no behaviours at all.
    if (p.state < 0 || !hasBehaviours_) return;
    const auto& first = stateFirstBehaviour_[static_cast<std::size_t>(layer)];
    std::uint32_t b = first[static_cast<std::size_t>(p.state)], e = first[static_cast<std::size_t>(p.state) + 1];
    if (b == e) return;
    AnimatorStateInfo si = info(layer, p);
    for (std::uint32_t i = b; i < e; ++i) behaviours_[i]->OnStateUpdate(*this, si, layer);
}

void Animator::advance(int layer, Playing& p, float dt, float weight, bool rootMotion) {
    const AnimatorState& s = stateOf(layer, p.state);
    const double from = p.time;
    // Time counts in cycles and is not wrapped: a step of 0.02 s at speed 1.5 in a state 0.6 s
    // long adds 0.05. Negative speeds count down, past 0 if need be.
    const double to = from + static_cast<double>(dt) * stateSpeed(s) / s.length();
    // Stored before events fire, so a handler that asks for the state's time gets the new one.
    p.time = to;
    const bool fresh = p.fresh;
    p.fresh = false;
    if (!s.clip) return;
    if (rootMotion && s.clip->hasRootMotion()) {
        hasRootMotion_ = true;
        if (weight > 0 && to != from) addRootMotion(s, from, to, weight);
    }
    // The weight plays no part here: during a blend, the clips of both states fire their events.
    if (!s.clip->events.empty()) fireEvents(s, from, to, fresh);
}

void Animator::addRootMotion(const AnimatorState& s, double from, double to, float weight) {
    const AnimationClip& clip = *s.clip;
    const float len = clip.length;
    Vec3 pos;
    Quat rot;
    if (!clip.loop) {
        // Beyond either end both times clamp to the same value, so a finished clip that does not
        // loop moves the root no further.
        float a = static_cast<float>(std::clamp(from, 0.0, 1.0)) * len;
        float b = static_cast<float>(std::clamp(to, 0.0, 1.0)) * len;
        clip.RootDelta(a, b, pos, rot);
    } else {
        const double ka = std::floor(from), kb = std::floor(to);
        const float a = static_cast<float>(frac(from)) * len;
        const float b = static_cast<float>(frac(to)) * len;
        if (ka == kb) {
            clip.RootDelta(a, b, pos, rot);
        } else {
            const bool forward = to > from;
            Vec3 d;
            Quat q;
            // The step crosses a cycle's end, so it is split into parts that each stay within one
            // cycle. Going from 0.9 to 2.2 takes 0.9 to 1, one whole cycle, then 0 to 0.2.
            // Backwards, from 1.1 to 0.8, it takes 0.1 down to 0, then 1 down to 0.8.
            clip.RootDelta(a, forward ? len : 0.0f, pos, rot);
            int cycles = std::min(static_cast<int>(std::fabs(kb - ka)) - 1, kMaxCyclesPerStep);
            if (cycles > 0) clip.RootDelta(forward ? 0.0f : len, forward ? len : 0.0f, d, q);
            for (int i = 0; i < cycles; ++i) compose(pos, rot, d, q);
            clip.RootDelta(forward ? 0.0f : len, b, d, q);
            compose(pos, rot, d, q);
        }
    }
    rootMoved_ = true;
    rootMove_ += pos * weight;
    // Brings every turn to the same hemisphere before the weighted sum; otherwise two nearly equal
    // turns of opposite sign would cancel out.
    if (rot.w < 0) rot = Quat(-rot.x, -rot.y, -rot.z, -rot.w);
    rootTurn_ = Quat(rootTurn_.x + rot.x * weight, rootTurn_.y + rot.y * weight, rootTurn_.z + rot.z * weight,
                     rootTurn_.w + rot.w * weight);
}

void Animator::fireEvents(const AnimatorState& s, double from, double to, bool includeStart) {
    const AnimationClip& clip = *s.clip;
    const std::vector<AnimationEvent>& events = clip.events;
    // Nothing was passed, unless the state has just been entered: then an event exactly at its
    // start still fires, even in a step of zero length.
    if (to == from && !includeStart) return;
    const bool forward = to >= from;
    auto fire = [&](const AnimationEvent& e) {
        int answered = AnimationEvents::dispatch(gameObject(), e.function, e.stringParameter);
        if (answered == 0) {
            warnOnce(StringToHash(clip.name + "/" + e.function),
                     "animation event \"" + e.function + "\" of clip \"" + clip.name + "\" on \"" +
                         gameObject().name + "\": no component of the object answers it");
        }
    };
    // An event at normalised position p of cycle k sits at k + p on the unwrapped time line.
    auto inRange = [&](double x) {
        // The start is left out and the end included, so an event on the border of two steps fires
        // once. With an event at 0.5, the step from 0.4 to 0.5 fires it and the one from 0.5 to
        // 0.6 does not.
        if (forward) return (x > from || (includeStart && x == from)) && x <= to;
        return (x < from || (includeStart && x == from)) && x >= to;
    };
    double lo = std::min(from, to), hi = std::max(from, to);
    long firstCycle = 0, lastCycle = 0;
    if (clip.loop) {
        firstCycle = static_cast<long>(std::floor(lo));
        lastCycle = static_cast<long>(std::floor(hi));
        // In a huge step the cycles nearest the end of the range are kept and the earliest ones
        // dropped.
        firstCycle = std::max(firstCycle, lastCycle - kMaxCyclesPerStep);
    } else {
        // A clip that does not loop plays its events once, in cycle 0.
        from = std::clamp(from, 0.0, 1.0);
        // inRange holds both variables by reference, so clamping them narrows its test too. Once
        // playback rests past the end both are 1, and the next line returns, so an event at the
        // end does not repeat.
        to = std::clamp(to, 0.0, 1.0);
        if (to == from && !includeStart) return;
    }
    if (forward) {
        for (long k = firstCycle; k <= lastCycle; ++k) {
            for (const AnimationEvent& e : events) {
                if (inRange(static_cast<double>(k) + e.time / clip.length)) fire(e);
            }
        }
    } else {
        // Backward playback meets the latest event first, so both cycles and events are walked in
        // reverse.
        for (long k = lastCycle; k >= firstCycle; --k) {
            for (auto it = events.rbegin(); it != events.rend(); ++it) {
                if (inRange(static_cast<double>(k) + it->time / clip.length)) fire(*it);
            }
        }
    }
}

// --- pose ---

void Animator::sampleState(const AnimatorState& s, double normalizedTime, BonePose* out) const {
    if (!s.clip) return;
    const AnimationClip& clip = *s.clip;
    // A looping clip at exactly 1 shows its first frame again, while one that does not loop holds
    // its last.
    double cycle = clip.loop ? frac(normalizedTime) : std::clamp(normalizedTime, 0.0, 1.0);
    const float t = static_cast<float>(cycle) * clip.length;
    for (std::size_t c = 0; c < clip.curves.size(); ++c) {
        const BoneCurve& curve = clip.curves[c];
        // Only bones that the clip animates are written. The caller must have cleared every `set`
        // beforehand, or values of another clip would count as this one's.
        BonePose& p = out[static_cast<std::size_t>(s.curveBindings[c])];
        if (!curve.position.empty()) {
            p.position = AnimationClip::Sample(curve.position, t);
            p.set |= kHasPosition;
        }
        if (!curve.rotation.empty()) {
            p.rotation = AnimationClip::Sample(curve.rotation, t);
            p.set |= kHasRotation;
        }
    }
}

// Moves the pose `from` towards `to` by `w`, in place. A bone that only one side animates blends
// with its rest pose, so it eases in or out instead of jumping; a bone that neither side animates
// is left alone.
void Animator::blendInto(BonePose* from, const BonePose* to, float w) const {
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        BonePose& p = from[i];
        const std::uint8_t a = p.set, b = to[i].set;
        if ((a | b) & kHasPosition) {
            Vec3 start = (a & kHasPosition) ? p.position : bones_[i].restPosition;
            Vec3 end = (b & kHasPosition) ? to[i].position : bones_[i].restPosition;
            p.position = Vec3::LerpUnclamped(start, end, w);
        }
        if ((a | b) & kHasRotation) {
            Quat start = (a & kHasRotation) ? p.rotation : bones_[i].restRotation;
            Quat end = (b & kHasRotation) ? to[i].rotation : bones_[i].restRotation;
            p.rotation = nlerp(start, end, w);
        }
        p.set = a | b;
    }
}

// The stored transform pointers are derived again from the object references, which yields null
// for a bone that no longer exists. writePose() then skips that bone.
void Animator::resolveBones() {
    for (Bone& b : bones_) {
        GameObject* o = b.object.get();
        b.transform = o ? &o->transform() : nullptr;
    }
    bonesResolved_ = GameObject::componentChangeCount();
}

void Animator::writePose() {
    const std::size_t n = bones_.size();
    if (n == 0) return;
    BonePose* pose = pose_.data();
    // Clearing the bits is enough, as a value without its bit is never read.
    for (std::size_t i = 0; i < n; ++i) pose[i].set = 0;
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const LayerRun& L = layers_[l];
        const float layerWeight = l == 0 ? 1.0f : L.weight;
        if (layerWeight <= 0 || L.current.state < 0) continue;
        const int li = static_cast<int>(l);
        // The first layer plays at full weight over a pose nothing has set yet: it
        // samples straight into the pose.
        const bool first = l == 0;
        BonePose* out = first ? pose : layer_.data();
        if (!first) {
            for (std::size_t i = 0; i < n; ++i) out[i].set = 0;
        }
        sampleState(stateOf(li, L.current.state), L.current.time, out);
        if (L.inTransition) {
            const float w = L.transitionDuration > 0 ? std::min(1.0f, L.transitionTime / L.transitionDuration) : 1.0f;
            BonePose* next = sample_.data();
            for (std::size_t i = 0; i < n; ++i) next[i].set = 0;
            sampleState(stateOf(li, L.next.state), L.next.time, next);
            blendInto(out, next, w);
        }
        if (first) continue;
        for (std::size_t i = 0; i < n; ++i) {
            const BonePose& above = out[i];
            const std::uint8_t s = above.set;
            if (!s) continue;
            BonePose& p = pose[i];
            // A layer at full weight replaces what lies below it, though only for the channels it
            // animates. At a lower weight it blends from the pose below, or from rest if nothing
            // below set the channel: with weight 0.25, a height of 1 below and 2 here give 1.25.
            if (layerWeight >= 1) {
                if (s & kHasPosition) p.position = above.position;
                if (s & kHasRotation) p.rotation = above.rotation;
            } else {
                if (s & kHasPosition) {
                    Vec3 below = (p.set & kHasPosition) ? p.position : bones_[i].restPosition;
                    p.position = Vec3::LerpUnclamped(below, above.position, layerWeight);
                }
                if (s & kHasRotation) {
                    Quat below = (p.set & kHasRotation) ? p.rotation : bones_[i].restRotation;
                    p.rotation = nlerp(below, above.rotation, layerWeight);
                }
            }
            p.set |= s;
        }
    }
    // Must come before any transform is touched: since the pointers were last resolved a bone may
    // have been destroyed, which would leave its pointer dangling.
    if (bonesResolved_ != GameObject::componentChangeCount()) resolveBones();
    for (std::size_t i = 0; i < n; ++i) {
        const BonePose& p = pose[i];
        if (!p.set) continue;
        Transform* t = bones_[i].transform;
        if (!t) continue;
        if (p.set & kHasPosition) t->setLocalPosition(p.position);
        if (p.set & kHasRotation) t->setLocalRotation(p.rotation);
    }
}

// --- culling ---

namespace {

// Absolute values are used so that a mirroring scale of -2 counts as 2.
float maxComponent(const Vec3& v) { return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z))); }

// The farthest a mesh reaches from its own origin (a corner of its box).
float meshReach(const Mesh& mesh) {
    // Takes the farther side of the box on each axis: a box from (-1, 0, 0) to (3, 4, 0) gives the
    // corner (3, 4, 0) and a reach of 5.
    const Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    return Vec3(std::max(std::fabs(lo.x), std::fabs(hi.x)), std::max(std::fabs(lo.y), std::fabs(hi.y)),
                std::max(std::fabs(lo.z), std::fabs(hi.z)))
        .magnitude();
}

}  // namespace

float Animator::viewRadius() const {
    ensureBound();
    if (viewRadius_ < 0) const_cast<Animator*>(this)->computeViewRadius();
    return viewRadius_;
}

void Animator::computeViewRadius() {
    // However the bones turn, a transform stays within the sum of its links' lengths of
    // the origin (each link the longest of its rest offset and every position the clips
    // give that bone); a mesh within its own reach of its transform. Scales are not
    // animated, so each link counts at the scale above it.
    std::vector<float> animated(bones_.size(), 0);
    const std::size_t boneCount = bones_.size();
    auto linkLength = [&](const Transform& t) {
        float len = t.localPosition().magnitude();
        for (std::size_t i = 0; i < boneCount; ++i) {
            if (bones_[i].object.get() == &t.gameObject()) len = std::max(len, animated[i]);
        }
        return len;
    };
    if (bound_) {
        for (const AnimatorLayer& layer : bound_->layers) {
            for (const AnimatorState& st : layer.states) {
                if (!st.clip) continue;
                for (std::size_t c = 0; c < st.clip->curves.size() && c < st.curveBindings.size(); ++c) {
                    const auto b = static_cast<std::size_t>(st.curveBindings[c]);
                    for (const auto& key : st.clip->curves[c].position) {
                        // Key values suffice, because a point interpolated between two keys is no
                        // farther from the origin than the farther of them. The same goes for
                        // blends between clips and with the rest pose.
                        if (b < animated.size()) animated[b] = std::max(animated[b], key.value.magnitude());
                    }
                }
            }
        }
    }
    // Reach and scale of every transform of the subtree, from the origin down.
    struct Node {
        const Transform* t;
        float reach;
        float scale;
    };
    // The origin counts at scale 1 because sphereInView multiplies the finished radius by this
    // object's own scale and its parents'.
    std::vector<Node> stack{{&transform(), 0.0f, 1.0f}};
    std::vector<std::pair<const Transform*, float>> reachOf;  // for skins' bones
    std::vector<const SkinnedMeshRenderer*> skins;
    std::vector<float> skinReach;
    float radius = 0;
    while (!stack.empty()) {
        const Node n = stack.back();
        stack.pop_back();
        reachOf.emplace_back(n.t, n.reach);
        for (const auto& c : n.t->gameObject().components()) {
            if (auto* mr = dynamic_cast<MeshRenderer*>(c.get())) {
                if (const auto& mesh = mr->mesh()) radius = std::max(radius, n.reach + meshReach(*mesh) * n.scale);
            } else if (auto* sr = dynamic_cast<SkinnedMeshRenderer*>(c.get())) {
                float far = 0;
                if (auto mesh = SkinnedMeshLibrary::Find(sr->mesh)) {
                    for (const Vec3& p : mesh->positions) far = std::max(far, p.magnitude());
                }
                skins.push_back(sr);
                skinReach.push_back(n.reach + far * n.scale);
            }
        }
        for (const Transform* child : n.t->children()) {
            // A child's own scale applies to its meshes and children but not to its offset. A
            // child 2 away with scale 3 has reach 2; a child of its own, 1 away, has reach 2 + 1 *
            // 3 = 5.
            const float scaleBelow = n.scale * maxComponent(child->localScale());
            stack.push_back({child, n.reach + linkLength(*child) * n.scale, scaleBelow});
        }
    }
    // A skinned vertex follows its bones: it lies within its distance from a bone at
    // binding time of where that bone is now. That distance is at most the skin's own
    // reach plus the bone's, and the bone is within its reach of the origin.
    for (std::size_t s = 0; s < skins.size(); ++s) {
        float boneReach = 0;
        for (const Transform* b : skins[s]->bones()) {
            if (!b) continue;
            auto it = std::find_if(reachOf.begin(), reachOf.end(), [&](const auto& e) { return e.first == b; });
            if (it == reachOf.end()) {
                // Bound to a bone that is not under this object: no bound to trust.
                viewRadius_ = std::numeric_limits<float>::infinity();
                return;
            }
            boneReach = std::max(boneReach, it->second);
        }
        // One bone reach covers the distance from vertex to bone at binding time, the other the
        // bone's distance from the origin now. A skin reach of 1 and a bone reach of 2 give 5.
        radius = std::max(radius, skinReach[s] + 2 * boneReach);
    }
    viewRadius_ = radius;
}

bool Animator::inView(const ViewVolumes& views) {
    if (viewRadius_ < 0) computeViewRadius();
    return sphereInView(views, transform(), viewRadius_);
}

bool Animator::sphereInView(const ViewVolumes& views, const Transform& t, float radius) {
    if (!std::isfinite(radius)) return true;
    // No scale stretches the sphere more than its largest component does, however the
    // parents turn: their product bounds the world radius without building the scale.
    float scale = 1;
    for (const Transform* p = &t; p; p = p->parent()) scale *= maxComponent(p->localScale());
    return views.seen(t.position(), radius * scale);
}

void Animator::poseInputsChanged() {
    if (system_) system_->animatorChanged(this);
}

void Animator::writePoseIfSeen(const ViewVolumes& views) {
    // The flags are tested first, as inView() may have to compute the radius. If nobody sees the
    // animator, posePending_ stays set, and the system counts it as culled.
    if (!posePending_ || !bound_ || !inView(views)) return;
    writePose();
    posePending_ = false;
}

// --- root motion ---

RootMotionReceiver* Animator::findRootMotionReceiver() {
    // Every step asks; the answer changes only when some component changes.
    const std::uint64_t changes = GameObject::componentChangeCount();
    if (changes == receiverSeen_) return receiver_;
    receiverSeen_ = changes;
    receiver_ = nullptr;
    const auto& comps = gameObject().components();
    const std::uint64_t last = comps.empty() ? 0 : comps.back()->serial();
    // The change count moves for components of other objects too. The casts are repeated only if
    // this object's number of components or the serial of its last one differs; otherwise the
    // receivers already found are just checked again.
    if (comps.size() != componentCountSeen_ || last != lastComponentSeen_) {
        componentCountSeen_ = comps.size();
        lastComponentSeen_ = last;
        receivers_.clear();
        for (const auto& c : comps) {
            if (auto* r = dynamic_cast<RootMotionReceiver*>(c.get())) receivers_.push_back({Ref<Component>(c.get()), r});
        }
    }
    for (const Receiver& r : receivers_) {
        const Component* owner = r.component.get();
        // The first receiver in component order that is enabled and not being destroyed gets the
        // root motion.
        if (owner && owner->enabled() && !owner->destroying()) {
            receiver_ = r.receiver;
            break;
        }
    }
    return receiver_;
}

void Animator::moveRoot(float dt) {
    RootMotionReceiver* receiver = findRootMotionReceiver();
    if (!rootMoved_) {
        // No clip moved the root: nothing to turn into velocities, nothing to apply.
        deltaPosition_ = velocity_ = angularVelocity_ = Vec3::zero();
        deltaRotation_ = Quat::identity();
        // A receiver is called on every bound step, even when the root did not move, so it can
        // rely on the call as a regular tick.
        if (receiver) receiver->OnAnimatorMove(*this);
        return;
    }
    Transform& t = transform();
    const Quat rotation = t.rotation();
    Quat turn = rootTurn_;
    float len2 = Quat::Dot(turn, turn);
    // Opposite turns can cancel to almost nothing, and normalising that would divide by nearly
    // zero, so it counts as no turn.
    turn = len2 > 1e-12f ? Quat::Normalize(turn) : Quat::identity();
    deltaPosition_ = rotation * rootMove_;
    deltaRotation_ = turn;
    if (dt > 0) {
        velocity_ = deltaPosition_ / dt;
        float angle = 0;
        Vec3 axis;
        turn.ToAngleAxis(angle, axis);
        // Takes the shorter way round: 350 degrees becomes -10.
        if (angle > 180) angle -= 360;
        // The axis is turned into world space, and the result is in radians per second: 9 degrees
        // in 0.1 s is about 1.57.
        angularVelocity_ = rotation * axis * (angle * Mathf::Deg2Rad / dt);
    } else {
        velocity_ = angularVelocity_ = Vec3::zero();
    }
    // A receiver takes the move over completely: the transform is not moved here, whatever
    // applyRootMotion says.
    if (receiver) {
        receiver->OnAnimatorMove(*this);
        return;
    }
    if (applyRootMotion && hasRootMotion_ && (rootMove_ != Vec3::zero() || turn != Quat::identity())) {
        // The turn is multiplied on the right because it is given in the root's own frame, while
        // deltaPosition_ has already been turned into world space.
        t.SetPositionAndRotation(t.position() + deltaPosition_, Quat::Normalize(rotation * turn));
    }
}

}  // namespace ew
