#pragma once

#include "platform/core/Handle.h"
#include "platform/math/Vec3.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweener.h"

namespace ew {

/// Slides the object's UI rectangle: its anchored position (offset from its
/// anchor, canvas units; z unused) from `from` to `to`, or by those offsets
/// from where it stood at the start with `relativeToObject`. On an object
/// without a UI rectangle it writes an error when it starts and does nothing.
class XTweenPosition : public XTweener {
    EW_COMPONENT(XTweenPosition, XTweener)
  public:
    Vec3 from;
    Vec3 to;
    bool relativeToObject = false;

    Vec3 startPosition;
    Vec3 endPosition;
    /// The current anchored position, z 0.
    Vec3 value;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenPosition::from);
        f("to", &XTweenPosition::to);
        f("relativeToObject", &XTweenPosition::relativeToObject);
    }

    /// Capture the anchored position and aim from `from` to `to` (offsets from
    /// it with `relativeToObject`).
    void SetValue() override;
    void ChangeValue(float factor) override;
    void ObjectType() override;
    /// From the current position to `to`.
    void SetStartValue() override;
    /// From `from` to the current position.
    void SetEndValue() override;

  private:
    Ref<ui::RectTransform> rect_;
};

}  // namespace ew
