#pragma once

#include "platform/core/Handle.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweener.h"

namespace ew {

/// Stretches or shrinks the object's UI rectangle horizontally: its width (the size's x) from
/// `from` to `to`. On an object without a UI rectangle it writes an error when it starts and does
/// nothing.
class XTweenWidth : public XTweener {
    EW_COMPONENT(XTweenWidth, XTweener)
  public:
    float from = 100;
    float to = 0;

    float startWidth = 100;
    float endWidth = 0;
    /// The current width, in canvas units.
    float value = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenWidth::from);
        f("to", &XTweenWidth::to);
    }

    /// Capture the rectangle's width and aim from `from` to `to`.
    void SetValue() override;
    void ChangeValue(float factor) override;
    /// Give the rectangle the current width; its height stays.
    void ObjectType() override;
    /// From the current width to `to`.
    void SetStartValue() override;
    /// From `from` to the current width.
    void SetEndValue() override;

  private:
    Ref<ui::RectTransform> rect_;
};

}  // namespace ew
