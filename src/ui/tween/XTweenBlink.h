#pragma once

#include <string>

#include "ui/tween/XTweener.h"

namespace ew {

/// Blinks the object's image, raw image or text (and, with `includeChildren`,
/// every graphic on the object and its active children) by enabling and
/// disabling them: shown for `from` seconds, hidden for `to` seconds, on
/// unscaled time. After `count` hidden spells (−1: never) the blinking stops,
/// shown, or hidden with `deactivateWhenDone`; with `count` 0 it stops at the
/// end of the first shown spell. The curve and duration of the base play no part.
class XTweenBlink : public XTweener {
    EW_COMPONENT(XTweenBlink, XTweener)
  public:
    /// Seconds shown.
    float from = 0.5f;
    /// Seconds hidden.
    float to = 0.75f;
    int count = -1;
    bool deactivateWhenDone = false;
    bool includeChildren = true;

    /// Shown (graphics enabled) or hidden.
    bool value = true;
    /// Which graphic of its own the tween drives: "Image", "RawImage", "Text" or empty.
    std::string type;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenBlink::from, Range{0, 100000});
        f("to", &XTweenBlink::to, Range{0, 100000});
        f("count", &XTweenBlink::count, Range{-1, 1000000});
        f("deactivateWhenDone", &XTweenBlink::deactivateWhenDone);
        f("includeChildren", &XTweenBlink::includeChildren);
    }

    /// Capture whether the graphic is shown and arm the on and off timers.
    void SetValue() override;
    /// Count this frame's unscaled time down and switch when a phase ends
    /// (the factor is ignored).
    void ChangeValue(float factor) override;
    /// Enable or disable the graphics according to `value`.
    void ObjectType() override;
    /// Zero the on time.
    void SetStartValue() override;
    /// Zero the off time.
    void SetEndValue() override;

  private:
    void finish();

    float onTime_ = 0;
    float offTime_ = 0;
    int blinkTimes_ = 0;
};

}  // namespace ew
