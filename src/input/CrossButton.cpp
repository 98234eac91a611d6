/*
 * Passes a press and its release to one named button in CrossInput; the release counts only from
 * the pointer that made the press.
 */
#include "input/CrossButton.h"

#include "input/CrossInput.h"
#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(CrossButton)

void CrossButton::OnPointerDown(ui::PointerEventData& e) {
    if (!finger_.take(e.pointerId)) return;
    CrossInput::SetButtonDown(button);
}

void CrossButton::OnPointerUp(ui::PointerEventData& e) {
    if (!finger_.holds(e.pointerId)) return;
    finger_.release();
    CrossInput::SetButtonUp(button);
}

}  // namespace ew
