/*
 * A click passes the interactable check and then goes to the entry found at the start, carrying
 * `vv`.
 */
#include "ui/GGUI_Button.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(GGUI_Button)

void GGUI_Button::Start() {
    GGUI::Start();
}

void GGUI_Button::OnPointerClick(ui::PointerEventData&) {
    if (!clickable()) return;
    callAction(val, key, GValue(vv));
}

}  // namespace ew
