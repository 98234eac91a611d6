#pragma once

#include "platform/core/Handle.h"
#include "platform/math/Vec3.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweener.h"

namespace ew {

/// Turns a UI object: its world Euler angles (degrees) from `from` to `to`,
/// each angle interpolated on its own (so 0 → 360 is a full turn). The object
/// must have a UI rectangle; without one the tween writes an error when it
/// starts and does nothing.
class XTweenRotation : public XTweener {
    EW_COMPONENT(XTweenRotation, XTweener)
  public:
    Vec3 from;
    Vec3 to;
    /// Kept for scenes that set it; it changes nothing.
    bool additive = false;

    Vec3 startRotation;
    Vec3 endRotation;
    /// The current world Euler angles.
    Vec3 value;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenRotation::from);
        f("to", &XTweenRotation::to);
        f("additive", &XTweenRotation::additive);
    }

    /// Capture the world Euler angles and aim from `from` to `to`.
    void SetValue() override;
    void ChangeValue(float factor) override;
    void ObjectType() override;
    /// From the current angles to `to`.
    void SetStartValue() override;
    /// The start moves on by the end angles (`from` with it), and the current
    /// angles become the end.
    void SetEndValue() override;

  private:
    Ref<ui::RectTransform> rect_;
};

}  // namespace ew
