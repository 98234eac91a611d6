/*
 * Keeps its own on/off state, starting off, and reports each flip to the bound action.
 */
#include "ui/GGUI_Switch.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(GGUI_Switch)

void GGUI_Switch::Start() {
    GGUI::Start();
    im = GetComponent<ui::Image>();
    SetColor();
}

void GGUI_Switch::SetColor() {
    if (ui::Image* image = im.get(); useColors && image) image->color = v ? cenabled : cdisabled;
}

void GGUI_Switch::OnPointerClick(ui::PointerEventData&) {
    if (!clickable()) return;
    // Flipped before the call so the action gets the new state; it stays flipped even when there
    // is no action to call.
    v = !v;
    callAction(val, key, GValue(v));
    SetColor();
}

}  // namespace ew
