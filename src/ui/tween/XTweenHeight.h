#pragma once

#include "platform/core/Handle.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweener.h"

namespace ew {

/// Stretches or shrinks the object's UI rectangle vertically: its height (the size's y) from `from`
/// to `to`. On an object without a UI rectangle it writes an error when it starts and does nothing.
class XTweenHeight : public XTweener {
    EW_COMPONENT(XTweenHeight, XTweener)
  public:
    float from = 100;
    float to = 0;

    float startHeight = 100;
    float endHeight = 0;
    /// The current height, in canvas units.
    float value = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenHeight::from);
        f("to", &XTweenHeight::to);
    }

    /// Capture the rectangle's height and aim from `from` to `to`.
    void SetValue() override;
    void ChangeValue(float factor) override;
    /// Give the rectangle the current height; its width stays.
    void ObjectType() override;
    /// From the current height to `to`.
    void SetStartValue() override;
    /// From `from` to the current height.
    void SetEndValue() override;

  private:
    Ref<ui::RectTransform> rect_;
};

}  // namespace ew
