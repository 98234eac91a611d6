#pragma once

#include <string>

#include "platform/math/Color.h"
#include "ui/tween/XTweener.h"

namespace ew {

/// Changes the red, green and blue of the object's image, raw image or text
/// (the first present, in that order) from `from` to `to`; the graphic keeps
/// its own alpha, so a colour tween and an alpha tween can share an object.
/// With `includeChildren` every graphic on the object and its active children
/// takes the whole current colour, alpha included.
class XTweenColor : public XTweener {
    EW_COMPONENT(XTweenColor, XTweener)
  public:
    Color from = Color::white();
    Color to = Color::white();
    bool includeChildren = false;

    Color startColor = Color::white();
    Color endColor = Color::white();
    /// The current colour; its alpha is the one captured at the start.
    Color value = Color::white();
    /// Which graphic of its own the tween drives: "Image", "RawImage", "Text" or empty.
    std::string type;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenColor::from);
        f("to", &XTweenColor::to);
        f("includeChildren", &XTweenColor::includeChildren);
    }

    /// Capture the graphic's colour (white without one) and aim from `from` to `to`.
    void SetValue() override;
    /// Red, green and blue at `factor` (clamped); alpha stays as captured.
    void ChangeValue(float factor) override;
    /// Give the graphics the current colour.
    void ObjectType() override;
    /// From the current colour to `to`.
    void SetStartValue() override;
    /// From `from` to the current colour.
    void SetEndValue() override;
};

}  // namespace ew
