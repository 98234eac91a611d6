#pragma once

#include "creatures/MateController.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class DragonCont;

/// A mate that is a dragon. On the ground it behaves as any mate; while its own
/// dragon flies (the player's dragon makes its mates take off and land after it)
/// it hovers until the point 5 units ahead of the player is more than `flydist`
/// away, then flies after that point in three dimensions, also writing the
/// pitch control, until it is within `mdist` of it while the player is nearly still.
class DragonMateController : public MateController {
    EW_COMPONENT(DragonMateController, MateController)
  public:
    /// The follow point in flight lies this far along the player's forward axis.
    static constexpr float kAheadOffset = 5;
    /// Flying, the follow latch clears within this many times `mdist` of the point while the
    /// leader stays put: the mate then holds station there.
    static constexpr float kHoldShare = 2;
    /// Flying after the point, the mate slows over this many units before `mdist`.
    static constexpr float kBraking = 12;

    /// The distance at which a flying mate sets off after the player.
    float flydist = 25;

    DragonMateController() { mdist = 3; }

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("flydist", &DragonMateController::flydist, Range{0, 10000});
    }

    /// As MateController's, then finds the mate's character as a dragon.
    void Start() override;
    /// The walking step on the ground; following or fighting in the air.
    void Update() override;

    DragonCont* dragon() const;

  private:
    void fly();

    Ref<DragonCont> cont;
};

}  // namespace ew
