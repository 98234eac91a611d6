/*
 * Scales a UI object by blending two stored scales, once SetValue has found its rectangle; without
 * one, ChangeValue does nothing.
 */
#include "ui/tween/XTweenScale.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "ui/tween/XTweenTargets.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenScale)

void XTweenScale::SetValue() {
    rect_ = XTweenTargets::requireRect(*this, "XTweenScale");
    if (!rect_) return;
    value = rect_->transform().localScale();
    startScale = from;
    endScale = to;
}

void XTweenScale::ChangeValue(float factor) {
    if (!rect_) return;
    value = Vec3::Lerp(startScale, endScale, factor);
    ObjectType();
}

void XTweenScale::ObjectType() {
    if (ui::RectTransform* rect = rect_.get()) rect->transform().setLocalScale(value);
}

void XTweenScale::SetStartValue() {
    // Starting from the current scale avoids a jump: at 1.5 with `to` 2, factor 0 gives 1.5 and
    // factor 0.5 gives 1.75.
    startScale = value;
    endScale = to;
}

void XTweenScale::SetEndValue() {
    startScale = from;
    endScale = value;
}

}  // namespace ew
