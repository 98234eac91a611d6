/*
 * Counts the pointers pressing and hovering, and derives one state from those counts and the
 * interactable flag. Pointer events change only the counts; updateBeforeDraw() turns the state
 * into a tint on the target graphic.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(Selectable)

void Selectable::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    // Clearing the counts keeps a press held during disabling from showing later; a late up or
    // exit event stops at zero.
    pressedCount_ = 0;
    insideCount_ = 0;
    if (Graphic* g = targetGraphic.get()) g->setTint(Color::white());
}

Selectable::State Selectable::currentState() const {
    if (!interactable) return State::Disabled;
    // A single pointer that is held down but has slid off gives Normal, and Pressed again once it
    // returns.
    if (pressedCount_ > 0 && insideCount_ > 0) return State::Pressed;
    if (insideCount_ > 0) return State::Highlighted;
    return State::Normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
    ++pressedCount_;
}

void Selectable::OnPointerUp(PointerEventData&) {
    if (pressedCount_ > 0) --pressedCount_;
}

void Selectable::OnPointerEnter(PointerEventData&) {
    ++insideCount_;
}

void Selectable::OnPointerExit(PointerEventData&) {
    if (insideCount_ > 0) --insideCount_;
}

void Selectable::updateBeforeDraw() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    switch (currentState()) {
        case State::Normal:
            g->setTint(normalColor);
            break;
        case State::Highlighted:
            g->setTint(highlightedColor);
            break;
        case State::Pressed:
            g->setTint(pressedColor);
            break;
        case State::Disabled:
            g->setTint(disabledColor);
            break;
    }
}

}  // namespace ew::ui
