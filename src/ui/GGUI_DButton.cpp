#include "ui/GGUI_DButton.h"

#include "platform/core/Register.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(GGUI_DButton)

void GGUI_DButton::Start() {
    GGUI::Start();
    val2 = GameGUI::GetVal(key2);
    if (!val2) {
        // No owner: the placeholder must stay callable for as long as the entry lives.
        GameGUI::RegisterP(key2, [](const std::vector<GValue>&) {});
        val2 = GameGUI::GetVal(key2);
    }
}

void GGUI_DButton::OnPointerClick(ui::PointerEventData&) {
    if (!clickable()) return;
    if (b) {
        callAction(val, key, GValue(vv));
    } else {
        callAction(val2, key2, GValue(vv));
    }
    b = !b;
}

}  // namespace ew
