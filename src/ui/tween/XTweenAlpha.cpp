/*
 * Fades graphics by blending between two stored alphas and writing the result to the scene.
 * SetValue has to run first: it records in `type` which graphic ObjectType looks up on later
 * steps.
 */
#include "ui/tween/XTweenAlpha.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Graphic.h"
#include "ui/tween/XTweenTargets.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenAlpha)

void XTweenAlpha::SetValue() {
    const ui::Graphic* g = XTweenTargets::firstGraphic(gameObject(), type);
    value = g ? g->color.a : 1.0f;
    startAlpha = from;
    endAlpha = to;
}

void XTweenAlpha::ChangeValue(float factor) {
    // With endpoints 1 and 0, a factor of 0.25 gives 0.75.
    value = Mathf::Lerp(startAlpha, endAlpha, factor);
    ObjectType();
}

void XTweenAlpha::ObjectType() {
    // Looked up on each step, so no graphic pointer is held between frames.
    if (ui::Graphic* g = XTweenTargets::graphicOfKind(gameObject(), type)) g->color.a = value;
    if (!includeChildren) return;
    std::vector<ui::Graphic*> graphics;
    XTweenTargets::graphicsInChildren(gameObject(), graphics);
    for (ui::Graphic* g : graphics) g->color.a = value;
}

void XTweenAlpha::SetStartValue() {
    startAlpha = value;
    endAlpha = to;
}

void XTweenAlpha::SetEndValue() {
    startAlpha = from;
    endAlpha = value;
}

}  // namespace ew
