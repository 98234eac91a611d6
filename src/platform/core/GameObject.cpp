/*
 * Applies the changes to a scene object that caches or the World must learn of: layer and
 * component changes raise process-wide counters, while activity changes are passed to the World.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace ew {

GameObject::GameObject(World& world, std::string objectName, std::uint64_t serial)
    : name(std::move(objectName)), world_(&world), transform_(*this), serial_(serial) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::error("layer " + std::to_string(layer) + " of \"" + name + "\" is not in 0..31");
        return;
    }
    // Setting the layer the object already has leaves the counter alone, so caches comparing it
    // stay valid.
    if (layer != layer_) ++layerChanges_;
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    // An object marked for destruction still obeys until the frame ends; only
    // one being torn down right now ignores it.
    if (activeSelf_ == active || dying_) return;
    activeSelf_ = active;
    world_->hierarchyChanged(*this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    ++componentChanges_;
    if (!isTemplate_) {
        world_->componentAdded(*raw);
    } else {
        // A template's component is not announced to the World; it only gets a handle, so that a
        // Ref can name it.
        raw->handle_ = HandleTable::acquire(raw);
    }
    return raw;
}

}  // namespace ew
