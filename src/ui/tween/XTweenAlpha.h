#pragma once

#include <string>

#include "ui/tween/XTweener.h"

namespace ew {

/// Fades the alpha of the object's image, raw image or text (the first
/// present, in that order) from `from` to `to`, keeping its red, green and
/// blue. With `includeChildren` every graphic on the object and its active
/// children fades with it, so a tween on a bare panel root fades the panel.
class XTweenAlpha : public XTweener {
    EW_COMPONENT(XTweenAlpha, XTweener)
  public:
    float from = 1;
    float to = 0;
    bool includeChildren = true;

    float startAlpha = 1;
    float endAlpha = 0;
    /// The current alpha (1 until captured when the object has no graphic).
    float value = 1;
    /// Which graphic of its own the tween drives: "Image", "RawImage", "Text" or empty.
    std::string type;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenAlpha::from, Range{0, 1});
        f("to", &XTweenAlpha::to, Range{0, 1});
        f("includeChildren", &XTweenAlpha::includeChildren);
    }

    /// Capture the graphic's alpha (1 without one) and aim from `from` to `to`.
    void SetValue() override;
    /// value = start → end at `factor` (clamped), then applied.
    void ChangeValue(float factor) override;
    /// Give the graphics their new alpha.
    void ObjectType() override;
    /// From the current alpha to `to`.
    void SetStartValue() override;
    /// From `from` to the current alpha.
    void SetEndValue() override;
};

}  // namespace ew
