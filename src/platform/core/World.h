#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Subsystem.h"

namespace ew {

struct CloneContext;

/// The clocks a world keeps (see Time.h for the game-facing view).
struct Clock {
    double time = 0;
    double unscaledTime = 0;
    double realtime = 0;
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the fixed steps catch up on
    int frameCount = 0;
    int targetFrameRate = -1;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

/// Phases of a frame that are timed for the report.
enum class Phase : std::uint8_t { Events, Start, Fixed, Update, Routines, Anim, Late, Render, Flush, Count };

/// The scene graph and the frame loop. One world is current at a time (the
/// last one constructed and not yet destroyed); game code reaches it through
/// Component::world() or World::current().
///
/// A frame (`Tick`) runs: 1 events; 2 time advances; 3 pending Start steps;
/// 4 fixed steps from an accumulator (each: every FixedUpdate, then the
/// subsystems' fixed step); 5 Update; 6 timed sequences whose wait ended;
/// 7 animators; 8 LateUpdate; 9 render and the GUI pass; 10 end-of-frame waits;
/// 11 pending destructions, then a requested scene load and its notification.
/// Within a phase, components run by their class's execution order, then by
/// creation order.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world. There must be one.
    static World& current();
    static World* currentOrNull();

    // --- objects ---
    /// A new empty object, active, at the root or under `parent`.
    GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
    /// Deep copy of a template or a live object: components with their designer
    /// fields, and children; references inside the copied tree point into the copy.
    /// The copy keeps the original's own active flag; it is created (Awake) at
    /// once if it ends up active in the hierarchy.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                            bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    /// Destroy at the end of this frame, or `delay` seconds of game time from now.
    void Destroy(GameObject* object, float delay = 0);
    void Destroy(Component* component, float delay = 0);
    /// Destroy now, without waiting for the frame's end: handles to the object
    /// and its subtree read as none when this returns. For loaders and tests; a
    /// frame step should use Destroy (called from one, it still works, and the
    /// memory goes at the end of the frame).
    void DestroyImmediate(GameObject* object);
    /// Keep this object's root when the scene is replaced.
    void DontDestroyOnLoad(GameObject* object);

    /// Every scene object (not templates), in creation order. Objects being
    /// destroyed are included until the end of the frame.
    const std::vector<std::unique_ptr<GameObject>>& objects() const {
        if (objectsDirty_ && busy_ == 0) dropDestroyed();
        return objects_;
    }

    // --- finding ---
    /// An active object with this name ("a/b" finds child b of a root a).
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    /// Appends to `out` (clear it first to reuse it) every component of type T on the objects
    /// not being destroyed; inactive ones only when asked.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

    // --- templates ---
    /// A template object by name, or nullptr. Templates are never active.
    GameObject* findTemplate(std::string_view name) const;
    /// A new empty template (content loading fills it).
    GameObject* CreateTemplate(std::string name);
    /// A new object inside a template (content loading).
    GameObject* CreateTemplateChild(GameObject& parent, std::string name);

    // --- loading ---
    /// While suspended, new objects are not created (no Awake, no OnEnable) even
    /// if active; `activateLoaded` then creates the loaded roots together, in
    /// frame order across all of them.
    void suspendActivation();
    void activateLoaded(const std::vector<GameObject*>& roots);

    // --- time and the frame ---
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    /// Run one frame of `dt` unscaled seconds.
    void Tick(float dt);
    /// Seconds each phase took in the last frame.
    const std::array<double, static_cast<std::size_t>(Phase::Count)>& phaseSeconds() const {
        return phaseSeconds_;
    }

    // --- scenes ---
    /// Builds scene `index` into the world (set by the application's content loader).
    using SceneBuilder = std::function<void(World&, int index)>;
    void setSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    /// Replace the scene at the end of this frame.
    void LoadScene(int index);
    /// Replace the scene now (start-up and tests; never from a frame step).
    void LoadSceneNow(int index);
    int sceneIndex() const { return sceneIndex_; }
    /// Raised after a scene has been loaded, with its build index.
    Event<int> sceneLoaded;

    // --- subsystems ---
    /// Take part in the frame; the caller keeps ownership and removes it before it dies.
    void addSubsystem(Subsystem* s);
    void removeSubsystem(Subsystem* s);
    /// The world's own T (physics, animation…), made on first use with `T(World&)`
    /// and taking part in the frame from then on. Services outlive every object
    /// of the world, so components may use them in their destructors.
    template <class T>
    T& service();
    /// The world's T if one was made, else nullptr.
    template <class T>
    T* findService() const;

    // --- quitting ---
    /// Calls OnApplicationQuit on every live component that has one.
    void ApplicationQuit();
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /// Internal: start a timed sequence for a component (Component::StartCoroutine).
    void startRoutine(Component& owner, Routine routine);
    /// Internal: end the timed sequences of a component, or of every component of an object.
    void stopRoutines(Component& owner);
    void stopRoutines(GameObject& object);
    std::size_t routineCount() const;

    // Engine internal (GameObject, Transform, Component use these).
    void componentAdded(Component& c);
    void componentEnabledChanged(Component& c);
    void hierarchyChanged(GameObject& object);

private:
    struct StepList;
    struct RoutineEntry;

    GameObject* newObject(std::string name);
    void destroyNow(GameObject& object);
    void destroyComponentNow(Component& c);
    void propagateActivation(GameObject& root);
    void propagateActivation(const std::vector<GameObject*>& roots);
    void collectActivation(GameObject& o, bool parentActive, std::vector<Handle>& nowActive,
                           std::vector<Handle>& nowInactive);
    void goLive(Component& c);
    void goDead(Component& c);
    void tick(float dt);
    void runStarts();
    void forEachSubsystem(const std::function<void(Subsystem&)>& fn);
    void runRoutines(bool endOfFrame);
    void flushDestroys();
    void dropDestroyed() const;
    void unloadScene();
    GameObject* instantiate(const GameObject& original, Transform* parent, bool worldPositionStays,
                            const Vec3* position, const Quat* rotation);
    GameObject* cloneTree(const GameObject& src, Transform* parent, CloneContext& ctx);
    GameObject* cloneOne(const GameObject& src, Transform* parent, CloneContext& ctx);

    static World* current_;
    World* previous_ = nullptr;

    Clock clock_;
    std::chrono::steady_clock::time_point started_;
    mutable std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::uint64_t nextSerial_ = 1;
    std::unique_ptr<StepList> lists_[kStepListCount];
    std::vector<Handle> pendingStart_;
    struct StartItem {
        int order;
        std::uint64_t serial;
        Handle component;
    };
    std::vector<StartItem> startScratch_;
    // Handles, not pointers: anything queued may be destroyed at once by then.
    std::vector<Handle> destroyQueue_;
    std::vector<Handle> componentDestroyQueue_;
    std::vector<Handle> destroyBatch_;
    struct Delayed {
        Handle target;
        double due;
        bool isObject;
    };
    std::vector<Delayed> delayed_;
    mutable bool objectsDirty_ = false;
    // Above zero while engine code walks objects or their components: objects
    // destroyed meanwhile keep their memory until it is back at zero.
    int busy_ = 0;
    mutable bool dropping_ = false;
    bool unborn_ = false;  // objects made now are never created (a scene that will not close)
    mutable std::vector<std::unique_ptr<Component>> deadComponents_;  // freed with the destroyed objects
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    bool routinesUnsorted_ = false;
    Component* runningOwner_ = nullptr;
    std::vector<Subsystem*> subsystems_;
    std::vector<Subsystem*> pendingSubsystems_;
    int subsystemsRunning_ = 0;
    std::vector<std::pair<const void*, std::unique_ptr<Subsystem>>> services_;  // keyed by type tag
    SceneBuilder sceneBuilder_;
    int sceneIndex_ = -1;
    int requestedScene_ = -1;
    bool quitRequested_ = false;
    int activationDepth_ = 0;
    int activationSuspended_ = 0;
    std::vector<Handle> activeScratch_, inactiveScratch_;
    struct Pending {
        GameObject* object;
        bool parentActive;
    };
    std::vector<Pending> activationStack_;
    std::vector<GameObject*> rootScratch_;
    std::vector<Component*> componentScratch_;
    std::vector<Handle> componentHandleScratch_;
    std::array<double, static_cast<std::size_t>(Phase::Count)> phaseSeconds_{};
};

namespace detail {
template <class T>
const void* typeTag() {
    static const char tag = 0;
    return &tag;
}
}  // namespace detail

template <class T>
T& World::service() {
    if (T* s = findService<T>()) return *s;
    auto owned = std::make_unique<T>(*this);
    T* s = owned.get();
    services_.emplace_back(detail::typeTag<T>(), std::move(owned));
    addSubsystem(s);
    return *s;
}

template <class T>
T* World::findService() const {
    for (const auto& [tag, s] : services_) {
        if (tag == detail::typeTag<T>()) return static_cast<T*>(s.get());
    }
    return nullptr;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->destroying() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->destroying() || (!includeInactive && !o->activeInHierarchy())) continue;
        o->GetComponents<T>(out);
    }
}

}  // namespace ew
