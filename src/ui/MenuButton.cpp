#include "ui/MenuButton.h"

#include "platform/audio/AudioListener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(MenuButton)

void MenuButton::OnPointerClick(ui::PointerEventData&) {
    if (const auto* b = GetComponent<ui::Button>(); b && !b->IsInteractable()) return;
    // A second click before the load takes effect at the frame's end starts no second one.
    if (loading_) return;
    loading_ = true;
    log::info("loading");
    GameGUI::Clear();
    // Pressed on a pause screen: the scene left behind took its pause with it, and a scene
    // without a game manager (the menu) would otherwise start frozen and silent.
    Time::setTimeScale(1);
    AudioListener::setPause(false);
    world().LoadScene(scene);
}

}  // namespace ew
