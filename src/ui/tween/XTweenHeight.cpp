/*
 * Animates only the vertical size of a UI rectangle. SetValue finds the rectangle and keeps it in
 * `rect_`; while that is empty, nothing is applied.
 */
#include "ui/tween/XTweenHeight.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweenTargets.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenHeight)

void XTweenHeight::SetValue() {
    rect_ = XTweenTargets::requireRect(*this, "XTweenHeight");
    // The endpoints stay as they were when there is no rectangle.
    if (!rect_) return;
    value = rect_->sizeDelta().y;
    startHeight = from;
    endHeight = to;
}

void XTweenHeight::ChangeValue(float factor) {
    if (!rect_) return;
    value = Mathf::Lerp(startHeight, endHeight, factor);
    ObjectType();
}

void XTweenHeight::ObjectType() {
    ui::RectTransform* rect = rect_.get();
    if (!rect) return;
    // The size is read back on each step so that a width changed elsewhere meanwhile is preserved.
    Vec2 size = rect->sizeDelta();
    size.y = value;
    rect->setSizeDelta(size);
}

void XTweenHeight::SetStartValue() {
    startHeight = value;
    endHeight = to;
}

void XTweenHeight::SetEndValue() {
    startHeight = from;
    endHeight = value;
}

}  // namespace ew
