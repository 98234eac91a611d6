#pragma once

#include "platform/core/Handle.h"
#include "platform/math/Vec3.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweener.h"

namespace ew {

/// Grows or shrinks a UI object: its local scale from `from` to `to`. The
/// object must have a UI rectangle; without one the tween writes an error when
/// it starts and does nothing.
class XTweenScale : public XTweener {
    EW_COMPONENT(XTweenScale, XTweener)
  public:
    Vec3 from = Vec3::one();
    Vec3 to = Vec3::one();

    Vec3 startScale = Vec3::one();
    Vec3 endScale = Vec3::one();
    /// The current local scale.
    Vec3 value = Vec3::one();

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenScale::from);
        f("to", &XTweenScale::to);
    }

    /// Capture the local scale and aim from `from` to `to`.
    void SetValue() override;
    void ChangeValue(float factor) override;
    void ObjectType() override;
    /// From the current scale to `to`.
    void SetStartValue() override;
    /// From `from` to the current scale.
    void SetEndValue() override;

  private:
    Ref<ui::RectTransform> rect_;
};

}  // namespace ew
