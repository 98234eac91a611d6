/*
 * Keeps each object's local placement and works out its world placement only when asked. Setters
 * change the local values and call markChanged, which flags the whole subtree as stale; getters
 * refresh the matrix, the rotation with scale, or the position separately, going up through the
 * parents as far as needed. The marked_ flag links the two sides: while it is set, everything
 * below is already flagged and marking stops there, so each refresh of a cache has to clear it.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace ew {

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(i)];
}

// Matches one path part per level, among direct children only. If several children share a name,
// each is tried in turn: for "a/b", a first "a" without a "b" does not end the search.
Transform* Transform::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->owner_->destroying() || c->owner_->name != first) continue;
        if (slash == std::string_view::npos) return c;
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as a child of itself, which reparent relies on to refuse making an object its
// own parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == other) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    std::erase(list, this);
    // The index applies to the list without this transform: moving A to 5 in [A, B, C] leaves [B,
    // C], clamps to 2 and gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// Leaves the local values alone, so they become the world placement and the object may jump. The
// world is not told, unlike in SetParent.
void Transform::detachFromParent() {
    if (!parent_) return;
    std::erase(parent_->children_, this);
    parent_ = nullptr;
    markChanged();
}

bool Transform::reparent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return true;
    if (newParent && newParent->IsChildOf(this)) {
        log::error("cannot make \"" + owner_->name + "\" a child of its own descendant \"" +
                   newParent->owner_->name + "\"");
        return false;
    }
    Vec3 pos;
    Quat rot;
    Vec3 scale;
    // Read before the links change, because these getters go through the old parent.
    if (worldPositionStays) {
        pos = position();
        rot = rotation();
        scale = lossyScale();
    }
    if (parent_) std::erase(parent_->children_, this);
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        Vec3 parentScale = newParent ? newParent->lossyScale() : Vec3::one();
        // A parent scale of 0 cannot be undone, so that axis gets 0. Otherwise a world scale of 2
        // under a parent scale of 4 gives a local 0.5.
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        localScale_ = Vec3(safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                           safeDiv(scale.z, parentScale.z));
        localRotation_ = newParent ? Quat::Inverse(newParent->rotation()) * rot : rot;
        localPosition_ = newParent ? newParent->InverseTransformPoint(pos) : pos;
    }
    markChanged();
    return true;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // reparent also returns true for an unchanged parent, so without this test the world would be
    // notified of a change that did not happen.
    if (newParent == parent_) return;
    if (!reparent(newParent, worldPositionStays)) return;
    owner_->world().hierarchyChanged(*owner_);
}

namespace {
bool same(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
}  // namespace

// The count rises only on the transform that was itself changed; descendants just get the flags.
void Transform::markChanged() {
    ++changeCount_;
    markSubtree();
}

void Transform::markSubtree() {
    // Several changes between two reads walk the subtree only once. This is correct only while a
    // marked transform has all its caches stale and all its descendants marked.
    if (marked_) return;
    marked_ = true;
    worldStale_ = true;
    rotationStale_ = true;
    positionStale_ = true;
    hasChanged_ = true;
    for (Transform* c : children_) c->markSubtree();
}

void Transform::setHasChanged(bool changed) {
    hasChanged_ = changed;
    if (changed) return;
    // This transform is no longer flagged, so neither it nor any ancestor may stop
    // the next marking short of it.
    for (Transform* t = this; t && t->marked_; t = t->parent_) t->marked_ = false;
}

// Brings the parent's matrix up to date first, then this one. The inverse is only flagged, as it
// is costly and worldToLocalMatrix computes it on demand.
void Transform::updateWorld() const {
    if (!worldStale_) return;
    const Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->updateWorld();
        world_ = parent_->world_ * local;
    } else {
        world_ = local;
    }
    updateRotation();
    worldStale_ = false;
    inverseStale_ = true;
    marked_ = false;
}

// Kept apart from the matrix so that reading a rotation builds no matrices. The world scale is a
// plain product per axis, so it can differ from the matrix under a rotated parent with uneven
// scale.
void Transform::updateRotation() const {
    if (!rotationStale_) return;
    if (parent_) {
        parent_->updateRotation();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Vec3::Scale(parent_->worldScale_, localScale_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    rotationStale_ = false;
    marked_ = false;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markChanged();
}

void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = q;
    markChanged();
}

void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markChanged();
}

Mat4 Transform::localToWorldMatrix() const {
    updateWorld();
    return world_;
}

Mat4 Transform::worldToLocalMatrix() const {
    updateWorld();
    if (inverseStale_) {
        worldInverse_ = world_.inverse();
        inverseStale_ = false;
    }
    return worldInverse_;
}

// Needs only the parent's matrix, so this transform's own matrix may stay stale.
Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    if (positionStale_) {
        // The translation column of the parent's matrix times this one's local matrix.
        parent_->updateWorld();
        worldPosition_ = parent_->world_.MultiplyPoint3x4(localPosition_);
        positionStale_ = false;
        marked_ = false;
    }
    return worldPosition_;
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    updateRotation();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    updateRotation();
    return worldScale_;
}

void Transform::setPosition(const Vec3& p) {
    setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
    setLocalRotation(parent_ ? Quat::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

void Transform::setForward(const Vec3& dir) { setRotation(Quat::LookRotation(dir, Vec3::up())); }

Vec3 Transform::TransformPoint(const Vec3& p) const {
    updateWorld();
    return world_.MultiplyPoint3x4(p);
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return worldToLocalMatrix().MultiplyPoint3x4(p);
}

// Uses the rotation alone: scale and position do not affect a direction.
Vec3 Transform::InverseTransformDirection(const Vec3& d) const {
    return Quat::Inverse(rotation()) * d;
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
    // Returning early also keeps hasChanged_ and the caches of the subtree untouched.
    if (same(delta, Vec3::zero())) return;  // standing still is no move
    setPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vec3& eulers, bool worldSpace) {
    if (same(eulers, Vec3::zero())) return;
    Quat q = Quat::Euler(eulers);
    if (worldSpace) {
        Quat r = rotation();
        // For unit quaternions this equals q * r, a turn about the world axes; the local branch
        // puts q on the right instead, for a turn about the object's own axes.
        setRotation(r * (Quat::Inverse(r) * q * r));
    } else {
        setLocalRotation(localRotation_ * q);
    }
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float angleDeg) {
    Quat q = Quat::AngleAxis(angleDeg, axis);
    // Swings the offset from the point, then turns the object by the same angle. Around the
    // origin, 180 degrees about the y axis take (1, 0, 0) to (-1, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
    Vec3 dir = worldPoint - position();
    // The length is squared, so this skips targets nearer than about 1e-6, where no direction can
    // be told and the rotation stays as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::LookRotation(dir, worldUp));
}

}  // namespace ew
