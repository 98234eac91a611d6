#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

namespace ew {

class Component;
class World;

/// A scene object: a name, tag, layer, an own active flag, a transform and
/// components. Objects are made and destroyed only through the World; game code
/// holds them through Ref<GameObject>.
class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag = "Untagged";

    int layer() const { return layer_; }
    /// Layers are 0..31; other values are refused with an error.
    void setLayer(int layer);
    /// Grows every time any object of the process changes layer (never reset), so
    /// that a subsystem can tell in one comparison that no layer changed.
    static std::uint64_t layerChangeCount() { return layerChanges_; }
    /// Grows every time any object of the process gains a component, has one
    /// enabled, disabled, marked for destruction or removed, or is itself
    /// destroyed (never reset). A cache of what an object's components are, or
    /// of pointers to objects, can tell in one comparison that it still holds.
    static std::uint64_t componentChangeCount() { return componentChanges_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    Handle handle() const { return handle_; }

    /// The object's own flag.
    bool activeSelf() const { return activeSelf_; }
    /// True when this object and all its ancestors are active (and it is not a template).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activate or deactivate; creation, enable and disable steps of the whole
    /// subtree run before this returns. Deactivating ends every timed sequence
    /// of the subtree for good.
    void SetActive(bool active);

    bool CompareTag(std::string_view t) const { return tag == t; }
    /// True from the Destroy call on (the object itself goes at the end of the frame).
    bool destroying() const { return destroying_; }

    // --- components ---
    /// Add a component of type T. On an active object its creation and enable
    /// steps run before this returns.
    template <class T>
    T* AddComponent();
    /// Add a component made elsewhere (by the class registry).
    Component* AddComponent(std::unique_ptr<Component> c);

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    /// This object first, then its children depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    /// This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Unique in its world, increasing with creation: the tie-breaker of the frame order.
    std::uint64_t serial() const { return serial_; }
    /// A template: never active, not found by searches, kept across scene loads.
    bool isTemplate() const { return isTemplate_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    GameObject(World& world, std::string name, std::uint64_t serial);

    World* world_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Handle handle_;
    std::uint64_t serial_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool dying_ = false;     // being torn down, or made unborn: never active again
    bool tornDown_ = false;  // its OnDisable/OnDestroy pass has begun
    bool isTemplate_ = false;
    bool keepOnLoad_ = false;
    std::uint32_t runningRoutines_ = 0;
    static inline std::uint64_t layerChanges_ = 0;
    static inline std::uint64_t componentChanges_ = 0;
};

}  // namespace ew

#include "platform/core/Component.h"

namespace ew {

template <class T>
T* GameObject::AddComponent() {
    auto c = std::make_unique<T>();
    c->info_ = &T::StaticClass();
    return static_cast<T*>(AddComponent(std::move(c)));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const Transform* child : transform_.children()) {
        if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
    GetComponents<T>(out);
    for (const Transform* child : transform_.children()) {
        child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
}

}  // namespace ew

namespace ew {
template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
}  // namespace ew
