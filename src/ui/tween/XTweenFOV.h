#pragma once

#include "ui/tween/XTweener.h"

namespace ew {

/// Zooms the camera on the object: its field of view (degrees) from `from` to
/// `to`. On an object without a camera it writes an error when it starts and
/// does nothing from then on.
class XTweenFOV : public XTweener {
    EW_COMPONENT(XTweenFOV, XTweener)
  public:
    float from = 50;
    float to = 0;

    float startFOV = 50;
    float endFOV = 0;
    float value = 0;
    /// Set when the start found a camera; the tween is inert otherwise.
    bool hasCamera = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenFOV::from, Range{0, 179});
        f("to", &XTweenFOV::to, Range{0, 179});
    }

    /// Capture the camera's field of view, or report the missing camera.
    void SetValue() override;
    void ChangeValue(float factor) override;
    void ObjectType() override;
    /// From the current field of view to `to`.
    void SetStartValue() override;
    /// From `from` to the current field of view.
    void SetEndValue() override;
};

}  // namespace ew
