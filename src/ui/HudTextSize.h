#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// On a play scene's HUD canvas: its texts take the player's larger-text setting
/// (PlayerSettings::textScale), from the scene's start.
///   {"type": "HudTextSize"}
class HudTextSize : public Component {
    EW_COMPONENT(HudTextSize, Component)
  public:
    void Awake() override;
};

}  // namespace ew
