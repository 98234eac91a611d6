/*
 * Turns pointer clicks into onClick, dropping those made while not interactable.
 */
#include "platform/ui/Button.h"

#include "platform/core/Register.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(Button)

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick();
}

}  // namespace ew::ui
