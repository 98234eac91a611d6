/*
 * Animates the width of a UI rectangle between two stored ends. SetValue looks up the rectangle;
 * while there is none, ChangeValue and ObjectType return without effect.
 */
#include "ui/tween/XTweenWidth.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweenTargets.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenWidth)

void XTweenWidth::SetValue() {
    rect_ = XTweenTargets::requireRect(*this, "XTweenWidth");
    if (!rect_) return;
    value = rect_->sizeDelta().x;
    startWidth = from;
    endWidth = to;
}

void XTweenWidth::ChangeValue(float factor) {
    if (!rect_) return;
    value = Mathf::Lerp(startWidth, endWidth, factor);
    ObjectType();
}

void XTweenWidth::ObjectType() {
    ui::RectTransform* rect = rect_.get();
    if (!rect) return;
    // Read afresh on each write, so a height changed elsewhere during the tween survives.
    Vec2 size = rect->sizeDelta();
    size.x = value;
    rect->setSizeDelta(size);
}

void XTweenWidth::SetStartValue() {
    startWidth = value;
    endWidth = to;
}

void XTweenWidth::SetEndValue() {
    startWidth = from;
    endWidth = value;
}

}  // namespace ew
