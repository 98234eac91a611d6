/*
 * Slides a UI rectangle by blending two stored points and writing the result as its anchored
 * position. SetValue must find the rectangle first, or ChangeValue returns early.
 */
#include "ui/tween/XTweenPosition.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "ui/tween/XTweenTargets.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenPosition)

void XTweenPosition::SetValue() {
    rect_ = XTweenTargets::requireRect(*this, "XTweenPosition");
    if (!rect_) return;
    const Vec2 anchored = rect_->anchoredPosition();
    // The anchored position has only x and y, so z is filled with 0 here and dropped again in
    // ObjectType.
    value = Vec3(anchored.x, anchored.y, 0);
    startPosition = from;
    endPosition = to;
    if (relativeToObject) {
        // Anchored at x = 20, offsets 0 and -50 give a slide from 20 to -30.
        startPosition = from + value;
        endPosition = to + value;
    }
}

void XTweenPosition::ChangeValue(float factor) {
    if (!rect_) return;
    value = Vec3::Lerp(startPosition, endPosition, factor);
    ObjectType();
}

void XTweenPosition::ObjectType() {
    if (ui::RectTransform* rect = rect_.get()) rect->setAnchoredPosition(Vec2(value.x, value.y));
}

void XTweenPosition::SetStartValue() {
    startPosition = value;
    endPosition = to;
}

void XTweenPosition::SetEndValue() {
    startPosition = from;
    endPosition = value;
}

}  // namespace ew
