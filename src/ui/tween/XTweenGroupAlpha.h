#pragma once

#include "ui/tween/XTweener.h"

namespace ew {

/// Fades a whole panel through the CanvasGroup on its object (added when missing):
/// every graphic below keeps its own colour and is drawn at its alpha times `value`.
/// Unlike XTweenAlpha it never overwrites the children's alphas, so the dim rows and
/// translucent buttons of a menu screen come back as authored. While the panel plays
/// backwards (a screen being hidden) or is fully transparent it takes no touches.
class XTweenGroupAlpha : public XTweener {
    EW_COMPONENT(XTweenGroupAlpha, XTweener)
  public:
    float from = 0;
    float to = 1;

    float startAlpha = 0;
    float endAlpha = 1;
    /// The group's current alpha.
    float value = 1;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenGroupAlpha::from, Range{0, 1});
        f("to", &XTweenGroupAlpha::to, Range{0, 1});
    }

    /// Capture the group's alpha (1 for a new group) and aim from `from` to `to`.
    void SetValue() override;
    /// value = start → end at `factor` (clamped), then applied.
    void ChangeValue(float factor) override;
    /// Give the group its alpha, and the pointer only while it shows or is being shown.
    void ObjectType() override;
    /// From the current alpha to `to`.
    void SetStartValue() override;
    /// From `from` to the current alpha.
    void SetEndValue() override;
};

}  // namespace ew
