/*
 * Turns a UI object by blending world Euler angles as plain numbers, using the rectangle SetValue
 * found.
 */
#include "ui/tween/XTweenRotation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "ui/tween/XTweenTargets.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenRotation)

void XTweenRotation::SetValue() {
    rect_ = XTweenTargets::requireRect(*this, "XTweenRotation");
    if (!rect_) return;
    value = rect_->transform().eulerAngles();
    startRotation = from;
    endRotation = to;
}

void XTweenRotation::ChangeValue(float factor) {
    if (!rect_) return;
    // No shortest path is taken: 350 to 10 passes through 180 at factor 0.5.
    value = Vec3::Lerp(startRotation, endRotation, factor);
    ObjectType();
}

void XTweenRotation::ObjectType() {
    if (ui::RectTransform* rect = rect_.get()) rect->transform().setEulerAngles(value);
}

void XTweenRotation::SetStartValue() {
    startRotation = value;
    endRotation = to;
}

void XTweenRotation::SetEndValue() {
    // The sum needs the old `endRotation`, so it must come before that is overwritten below.
    startRotation = startRotation + endRotation;
    from = startRotation;
    endRotation = value;
}

}  // namespace ew
