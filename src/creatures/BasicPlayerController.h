#pragma once

#include "creatures/PlayerController.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace ew {

/// The human player's controller. When its character is created it makes the
/// character the human player's (loading its progress) and publishes it as
/// `pl`; every frame it copies the virtual axes into the character's controls,
/// and once a second it makes the creatures around the character notice it.
class BasicPlayerController : public PlayerController {
    EW_COMPONENT(BasicPlayerController, PlayerController)
  public:
    /// The human player's character: that of the most recently created
    /// controller. Never cleared; reads as none once the character is destroyed.
    static Ref<Player> pl;

    /// Finds the character, makes it the human player's, publishes it and
    /// starts the attraction cycle.
    void Awake() override;
    /// Vertical, Horizontal and Pitch into the character's v, h and p, as they are.
    void Update() override;

    /// The attraction cycle: every second of game time, AttracktEnemy. It runs
    /// while the character's object is active, also after the character's death.
    Routine attrackt();
};

}  // namespace ew
