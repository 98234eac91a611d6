/*
 * Passes a click, together with the stat name in `key`, to a StatPanel looked up anew on each
 * click; the panel decides whether a point is spent, so the button itself only checks for a
 * blocking Button beside it.
 */
#include "ui/StatButton.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/ui/Button.h"
#include "ui/StatPanel.h"

namespace ew {

EW_REGISTER_COMPONENT(StatButton)

void StatButton::OnPointerClick(ui::PointerEventData&) {
    if (const auto* b = GetComponent<ui::Button>(); b && !b->IsInteractable()) return;
    StatPanel* panel = gameObject().GetComponentInParent<StatPanel>();
    if (!panel) {
        log::warning("StatButton \"" + gameObject().name + "\" (\"" + key +
                     "\") has no StatPanel above it; the click spends nothing");
        return;
    }
    panel->upgrade(key);
}

}  // namespace ew
