#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// The texts of a minimal HUD: at creation it registers the getters
/// "hudLevel", "hudHealth" and "hudExperience", which read the human player's
/// character (BasicPlayerController::pl) each time a bound text asks, so any
/// GGUI_Text with one of those keys shows it. Until the character panel exists.
class PlayerHud : public Component {
    EW_COMPONENT(PlayerHud, Component)
  public:
    void Awake() override;
};

}  // namespace ew
