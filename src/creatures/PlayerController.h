#pragma once

#include "combat/Player.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

/// The base of every controller that drives a character: monsters, mates, the
/// simple walkers and the human player's own controller. It sits next to the
/// character's Player component and may be given a character to go after.
class PlayerController : public Component {
    EW_COMPONENT(PlayerController, Component)
  public:
    /// Spare controls; the controllers drive the character's own `v` and `h` instead.
    float v = 0;
    float h = 0;
    /// The character this controller drives: the Player on the same object, found at creation.
    Ref<Player> player;
    /// The character this controller is after; none when unset or destroyed.
    Ref<Player> target;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("v", &PlayerController::v, Range{-1, 1});
        f("h", &PlayerController::h, Range{-1, 1});
    }

    /// Finds the character on the same object.
    void Awake() override;
    /// Go after `pl` unless a target is already held: a held target is never replaced here.
    virtual void SetTarget(Player* pl);
};

}  // namespace ew
