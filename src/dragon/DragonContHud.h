#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

/// Keeps the human player's control screens in step with its dragon: when the dragon
/// takes off or lands, by the on-screen button or by a key, the screen "Fly" (the
/// flight controls) or "Ground" (the ground controls) is shown and the other hidden.
/// It polls `DragonCont::tmp` every frame and acts only on a change, so the screens
/// stay as the buttons' own navigation leaves them in between.
class DragonContHud : public Component {
    EW_COMPONENT(DragonContHud, Component)
  public:
    void Update() override;

  private:
    bool known_ = false;
    bool flying_ = false;
};

}  // namespace ew
