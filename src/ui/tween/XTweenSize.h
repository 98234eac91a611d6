#pragma once

#include "platform/core/Handle.h"
#include "platform/math/Vec2.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweener.h"

namespace ew {

/// Resizes the object's UI rectangle (its size delta, canvas units) from
/// `from` to `to`. On an object without a UI rectangle it writes an error when
/// it starts and does nothing.
class XTweenSize : public XTweener {
    EW_COMPONENT(XTweenSize, XTweener)
  public:
    Vec2 from{100, 100};
    Vec2 to{0, 0};

    Vec2 startSize{100, 100};
    Vec2 endSize{0, 0};
    Vec2 value;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenSize::from);
        f("to", &XTweenSize::to);
    }

    /// Capture the rectangle's size and aim from `from` to `to`.
    void SetValue() override;
    void ChangeValue(float factor) override;
    void ObjectType() override;
    /// From the current size to `to`.
    void SetStartValue() override;
    /// From `from` to the current size.
    void SetEndValue() override;

  private:
    Ref<ui::RectTransform> rect_;
};

}  // namespace ew
