/*
 * Gives components their class record and passes activity changes, routines and lookups on to the
 * owning GameObject and its World.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"

namespace ew {

ClassInfo& Component::StaticClass() {
    static ClassInfo& info = buildClassInfo<Component>("Component");
    return info;
}

Transform& Component::transform() const { return object_->transform(); }

World& Component::world() const { return object_->world(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    ++GameObject::componentChanges_;
    // A component that has not joined an object yet, as while content loads, or one on a template
    // only keeps the flag; the World is not told.
    if (object_ && !object_->isTemplate()) object_->world().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy() && !destroying_;
}

void Component::StartCoroutine(Routine routine) { world().startRoutine(*this, std::move(routine)); }

void Component::StopAllCoroutines() { world().stopRoutines(*this); }

}  // namespace ew
