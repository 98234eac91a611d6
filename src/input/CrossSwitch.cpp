/*
 * Flips the named button from its current state in CrossInput, so a change made by another control
 * counts too.
 */
#include "input/CrossSwitch.h"

#include "input/CrossInput.h"
#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(CrossSwitch)

void CrossSwitch::OnPointerClick(ui::PointerEventData&) {
    if (CrossInput::GetButton(button)) {
        CrossInput::SetButtonUp(button);
    } else {
        CrossInput::SetButtonDown(button);
    }
}

}  // namespace ew
