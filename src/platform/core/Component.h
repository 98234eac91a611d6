#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Handle.h"

namespace ew {

class GameObject;
class Transform;
class World;
class Routine;
struct ClassInfo;

/// The per-frame steps a component class can define. Only components whose
/// class defines a step are called for it.
enum Step : std::uint32_t {
    kStepUpdate = 1u << 0,
    kStepFixedUpdate = 1u << 1,
    kStepLateUpdate = 1u << 2,
    kStepOnGUI = 1u << 3,
    kStepStart = 1u << 4,
    kStepQuit = 1u << 5,
};
constexpr int kStepListCount = 4;  // the steps kept in per-frame lists

/// A behaviour attached to a GameObject. Subclasses override the steps they
/// need; the World calls them in the frame order (see World.h). Components are
/// made by GameObject::AddComponent or by loading content and destroyed with
/// World::Destroy; hold them through Ref<T>.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    using Base = Component;
    static ClassInfo& StaticClass();
    template <class F>
    static void Describe(F&) {}

    // --- steps (public so the World can tell which ones a class defines) ---
    /// Once, when the object is first active in the hierarchy (also if this component is disabled).
    virtual void Awake() {}
    /// Each time the component becomes enabled on an active object.
    virtual void OnEnable() {}
    /// Each time it stops being enabled on an active object, and before destruction.
    virtual void OnDisable() {}
    /// Once, before the first Update (or FixedUpdate) of this component.
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    /// The immediate-mode GUI pass, after rendering.
    virtual void OnGUI() {}
    /// Once, when the component is destroyed (only if it was created).
    virtual void OnDestroy() {}
    /// When the application quits.
    virtual void OnApplicationQuit() {}

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    Handle handle() const { return handle_; }
    const ClassInfo& classInfo() const { return *info_; }

    bool enabled() const { return enabled_; }
    /// Enabling runs OnEnable (and queues Start); disabling runs OnDisable.
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    /// True from World::Destroy on; the component goes at the end of the frame.
    bool destroying() const { return destroying_; }

    /// Start a timed sequence owned by this component's object. It runs at once
    /// up to its first wait. On an inactive object it does not start (logged).
    void StartCoroutine(Routine routine);
    /// End every timed sequence this component started.
    void StopAllCoroutines();

    template <class T>
    T* GetComponent() const;

    /// Frame-order key: the class's execution order, then creation order.
    int executionOrder() const { return order_; }
    std::uint64_t serial() const { return serial_; }

private:
    friend class GameObject;
    friend class World;
    friend struct ClassInfo;

    GameObject* object_ = nullptr;
    const ClassInfo* info_ = nullptr;
    Handle handle_;
    std::uint64_t serial_ = 0;
    int order_ = 0;
    std::int32_t listIndex_[kStepListCount] = {-1, -1, -1, -1};
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool pendingStart_ = false;
    bool live_ = false;  // enabled on an active object: OnEnable ran, OnDisable not yet
    bool destroying_ = false;
    bool dying_ = false;  // being torn down now
};

}  // namespace ew
