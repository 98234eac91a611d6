/*
 * Fades a panel through one CanvasGroup, which also decides whether the panel receives pointer
 * input. Both capturing and applying go through groupOf, so either can create the group.
 */
#include "ui/tween/XTweenGroupAlpha.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/math/Mathf.h"
#include "platform/ui/CanvasGroup.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenGroupAlpha)

namespace {

ui::CanvasGroup& groupOf(GameObject& object) {
    // Adding on demand lets callers take a reference and skip null checks.
    if (auto* g = object.GetComponent<ui::CanvasGroup>()) return *g;
    return *object.AddComponent<ui::CanvasGroup>();
}

}  // namespace

void XTweenGroupAlpha::SetValue() {
    value = groupOf(gameObject()).alpha;
    startAlpha = from;
    endAlpha = to;
}

void XTweenGroupAlpha::ChangeValue(float factor) {
    value = Mathf::Lerp(startAlpha, endAlpha, Mathf::Clamp01(factor));
    ObjectType();
}

void XTweenGroupAlpha::ObjectType() {
    ui::CanvasGroup& g = groupOf(gameObject());
    // `value` is public and may be set without ChangeValue, so it is clamped again; -0.2 becomes
    // 0, which also turns raycasts off below.
    g.alpha = Mathf::Clamp01(value);
    // A screen on its way out must not catch the tap meant for the one coming in.
    g.blocksRaycasts = reverse != -1 && g.alpha > 0;
}

void XTweenGroupAlpha::SetStartValue() {
    startAlpha = value;
    endAlpha = to;
}

void XTweenGroupAlpha::SetEndValue() {
    startAlpha = from;
    endAlpha = value;
}

}  // namespace ew
