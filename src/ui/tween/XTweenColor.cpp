/*
 * Blends red, green and blue between two stored colours and writes them to graphics, treating
 * alpha separately. SetValue comes first, since it captures that alpha and the graphic's kind.
 */
#include "ui/tween/XTweenColor.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/Graphic.h"
#include "ui/tween/XTweenTargets.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenColor)

void XTweenColor::SetValue() {
    const ui::Graphic* g = XTweenTargets::firstGraphic(gameObject(), type);
    value = g ? g->color : Color::white();
    startColor = from;
    endColor = to;
}

void XTweenColor::ChangeValue(float factor) {
    const Color c = Color::Lerp(startColor, endColor, factor);
    // The blended alpha is dropped, so the alphas of `from` and `to` have no effect.
    value = Color(c.r, c.g, c.b, value.a);
    ObjectType();
}

void XTweenColor::ObjectType() {
    if (ui::Graphic* g = XTweenTargets::graphicOfKind(gameObject(), type)) {
        // Uses the graphic's live alpha, not the captured one, so a concurrent fade is not undone.
        g->color = Color(value.r, value.g, value.b, g->color.a);
    }
    if (!includeChildren) return;
    std::vector<ui::Graphic*> graphics;
    XTweenTargets::graphicsInChildren(gameObject(), graphics);
    for (ui::Graphic* g : graphics) g->color = value;
}

void XTweenColor::SetStartValue() {
    startColor = value;
    endColor = to;
}

void XTweenColor::SetEndValue() {
    startColor = from;
    endColor = value;
}

}  // namespace ew
