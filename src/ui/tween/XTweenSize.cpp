/*
 * Resizes a UI rectangle in both directions at once, after SetValue has found it and set the
 * endpoints.
 */
#include "ui/tween/XTweenSize.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "ui/tween/XTweenTargets.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenSize)

void XTweenSize::SetValue() {
    rect_ = XTweenTargets::requireRect(*this, "XTweenSize");
    if (!rect_) return;
    value = rect_->sizeDelta();
    startSize = from;
    endSize = to;
}

void XTweenSize::ChangeValue(float factor) {
    if (!rect_) return;
    value = Vec2::Lerp(startSize, endSize, factor);
    ObjectType();
}

void XTweenSize::ObjectType() {
    // Writes width and height together, so it replaces a height set by another tween on the same
    // rectangle.
    if (ui::RectTransform* rect = rect_.get()) rect->setSizeDelta(value);
}

void XTweenSize::SetStartValue() {
    startSize = value;
    endSize = to;
}

void XTweenSize::SetEndValue() {
    startSize = from;
    endSize = value;
}

}  // namespace ew
