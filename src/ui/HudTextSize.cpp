/*
 * Sets the text scale of the Canvas on the same object once, in Awake; without a Canvas it logs an
 * error and changes nothing.
 */
#include "ui/HudTextSize.h"

#include "flow/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/ui/Canvas.h"

namespace ew {

EW_REGISTER_COMPONENT(HudTextSize)

void HudTextSize::Awake() {
    auto* canvas = GetComponent<ui::Canvas>();
    if (!canvas) {
        log::error("HudTextSize on \"" + gameObject().name + "\" needs a Canvas on its object");
        return;
    }
    canvas->setTextScale(PlayerSettings::textScale());
}

}  // namespace ew
