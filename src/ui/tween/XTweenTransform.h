#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweener.h"

namespace ew {

/// Moves the object between the poses of two reference objects: world
/// position, world Euler angles (each angle on its own) and local scale, and
/// for a UI object also the size when a reference is a UI object. The poses
/// are captured when the tween starts; a missing reference stands for the
/// object itself.
class XTweenTransform : public XTweener {
    EW_COMPONENT(XTweenTransform, XTweener)
  public:
    Ref<GameObject> from;
    Ref<GameObject> to;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenTransform::from);
        f("to", &XTweenTransform::to);
    }

    // Captured poses.
    Vec3 fromPosition, toPosition;
    Vec3 fromRotation, toRotation;
    Vec3 fromScale = Vec3::one(), toScale = Vec3::one();
    /// The size delta of a reference that is a UI object, (100, 100) otherwise.
    Vec2 fromSize{100, 100}, toSize{100, 100};

    // The current pose.
    Vec3 position;
    Vec3 rotation;
    Vec3 scale = Vec3::one();
    Vec2 size{100, 100};

    /// Capture the two references' poses.
    void SetValue() override;
    /// The pose at `factor` (clamped), applied.
    void ChangeValue(float factor) override;
    /// Give the object the current pose.
    void ObjectType() override;
    /// The object itself becomes the `from` reference (the captured poses stay).
    void SetStartValue() override;
    /// The object itself becomes the `to` reference (the captured poses stay).
    void SetEndValue() override;

  private:
    /// A UI object whose size a reference gives.
    bool drivesSize() const;

    Ref<ui::RectTransform> targetRect_;
    bool fromIsRect_ = false;
    bool toIsRect_ = false;
};

}  // namespace ew
