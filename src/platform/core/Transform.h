#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace ew {

class GameObject;

/// Where a scene object is: a parent, ordered children and a local position,
/// rotation and scale. World values are derived from the parent chain and kept
/// until this transform or an ancestor changes; a setter takes effect for every
/// getter at once. Every setter marks the transform as changed, even with the
/// value it already holds; moving or turning by zero (Translate, Rotate) does
/// not. Every transform belongs to exactly one GameObject and lives as long as
/// it does.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    // --- hierarchy ---
    Transform* parent() const { return parent_; }
    /// Children in order. The reference is invalidated by any hierarchy change:
    /// copy it before a loop that may reparent or destroy.
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;
    /// The direct child with this name, or a path "a/b/c" of names, or nullptr.
    Transform* Find(std::string_view path) const;
    Transform* root();
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    /// Move under `newParent` (nullptr: the scene root). With `worldPositionStays`
    /// the world position, rotation and scale are kept; otherwise the local ones.
    /// Activation follows the new parent at once (a child of an inactive holder
    /// detached to the root becomes active and is created then, already at its
    /// new place). Making a transform its own ancestor is refused with an error.
    void SetParent(Transform* newParent, bool worldPositionStays = true);

    // --- local values ---
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(Quat::Euler(e)); }

    // --- world values ---
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& e) { setRotation(Quat::Euler(e)); }
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    /// Turn so that forward is `dir` (horizontal up kept where possible).
    void setForward(const Vec3& dir);

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 InverseTransformDirection(const Vec3& d) const;

    void Translate(const Vec3& delta, bool worldSpace = false);
    /// Rotate by Euler angles, about local axes (default) or world axes.
    void Rotate(const Vec3& eulers, bool worldSpace = false);
    void RotateAround(const Vec3& point, const Vec3& axis, float angleDeg);
    void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec3::up());

    /// Set whenever this transform or an ancestor moves (and at creation);
    /// whoever mirrors transforms (physics) clears it after reading.
    bool hasChanged() const { return hasChanged_; }
    void setHasChanged(bool changed);

    /// Grows every time any transform of the process moves (it is never reset).
    /// A mirror that remembers it can tell in one comparison that nothing moved
    /// since it last looked, without visiting every transform.
    static std::uint64_t changeCount() { return changeCount_; }

private:
    friend class GameObject;
    friend class World;
    /// This transform's own values or its parent changed: its world values and
    /// those of everything below it are stale.
    void markChanged();
    void markSubtree();
    /// Bring the cached world matrix up to date (the parent's first).
    void updateWorld() const;
    /// Bring the cached world rotation and scale up to date: they follow from the
    /// parent's rotation and scale alone, without any matrix.
    void updateRotation() const;
    void detachFromParent();
    /// Changes the hierarchy only; the caller updates activation.
    bool reparent(Transform* newParent, bool worldPositionStays);

    static inline std::uint64_t changeCount_ = 0;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_ = Vec3::zero();
    Quat localRotation_ = Quat::identity();
    Vec3 localScale_ = Vec3::one();

    // World values, cached, each worked out on its first read after a change: the
    // matrix, the rotation and scale (from the parent's, without the matrix) and the
    // position (from the parent's matrix, without this transform's own). A `marked_`
    // transform has every value stale, and so has everything below it (bringing any
    // value up to date brings the ancestors' up first and clears their mark), so
    // marking can stop at a transform that is already `marked_`: it and everything
    // below it are stale and flagged as changed.
    mutable Mat4 world_;
    mutable Mat4 worldInverse_;
    mutable Quat worldRotation_ = Quat::identity();
    mutable Vec3 worldScale_ = Vec3::one();
    mutable Vec3 worldPosition_ = Vec3::zero();
    mutable bool worldStale_ = true;
    mutable bool rotationStale_ = true;
    mutable bool positionStale_ = true;
    mutable bool inverseStale_ = true;
    mutable bool marked_ = true;
    bool hasChanged_ = true;
};

}  // namespace ew
