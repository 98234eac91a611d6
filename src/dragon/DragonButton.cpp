/*
 * Passes presses on a widget to CrossInput as a virtual button, with held_ letting either the lift
 * or the disabling release it, whichever comes first.
 */
#include "dragon/DragonButton.h"

#include "input/CrossInput.h"
#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonButton)

void DragonButton::OnPointerDown(ui::PointerEventData&) {
    held_ = true;
    CrossInput::SetButtonDown(button);
}

void DragonButton::OnPointerUp(ui::PointerEventData&) {
    // A lift that arrives after OnDisable has let go must not release the button twice.
    if (!held_) return;
    held_ = false;
    CrossInput::SetButtonUp(button);
}

void DragonButton::OnDisable() {
    if (!held_) return;
    held_ = false;
    CrossInput::SetButtonUp(button);
}

}  // namespace ew
