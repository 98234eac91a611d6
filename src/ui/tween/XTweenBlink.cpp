#include "ui/tween/XTweenBlink.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/ui/Graphic.h"
#include "ui/tween/XTweenTargets.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenBlink)

void XTweenBlink::SetValue() {
    // An object without a graphic of its own blinks its children, which start out shown.
    const ui::Graphic* g = XTweenTargets::firstGraphic(gameObject(), type);
    value = g ? g->enabled() : true;
    onTime_ = from;
    offTime_ = to;
    duration = from + to;
    blinkTimes_ = count;
}

void XTweenBlink::finish() {
    value = !deactivateWhenDone;
    playing = false;
}

void XTweenBlink::ChangeValue(float) {
    const float dt = Time::unscaledDeltaTime();
    if (value) {
        onTime_ -= dt;
        if (onTime_ > 0) return;
        value = false;
        if (blinkTimes_ == 0) {
            finish();
        } else if (blinkTimes_ >= 1) {
            --blinkTimes_;
        }
        onTime_ = from;
    } else {
        offTime_ -= dt;
        if (offTime_ > 0) return;
        value = true;
        if (blinkTimes_ == 0) finish();
        offTime_ = to;
    }
    // The phases time themselves: keep the base's timer clear of the end of its range.
    tweenTimer = 0;
    ObjectType();
}

void XTweenBlink::ObjectType() {
    if (includeChildren) {
        std::vector<ui::Graphic*> graphics;
        XTweenTargets::graphicsInChildren(gameObject(), graphics);
        for (ui::Graphic* g : graphics) g->setEnabled(value);
    }
    if (ui::Graphic* g = XTweenTargets::graphicOfKind(gameObject(), type)) g->setEnabled(value);
}

void XTweenBlink::SetStartValue() {
    from = 0;
}

void XTweenBlink::SetEndValue() {
    to = 0;
}

}  // namespace ew
