#pragma once

#include "creatures/PlayerController.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/math/Vec3.h"

namespace ew {

/// A minimal hostile walker, steered only through its character's controls:
/// it strolls between random points around its starting point and walks up to
/// a target it has been given, keeping it only within `attackrange`, and never
/// strikes; with a `leash` it takes up no target that stands more than `leash`
/// units from its home ground (the centre of its spawn region, or its starting
/// point). Its character shows damage numbers when hit. Once its character is
/// dead it stops: it writes no more steering, and its wander cycle ends at the
/// next leg.
class BasicEnemyController : public PlayerController {
    EW_COMPONENT(BasicEnemyController, PlayerController)
  public:
    /// Stops within this distance of its point.
    static constexpr float kStopDistance = 2;

    /// Wander radius around the starting point, in world units.
    float range = 30;
    /// The target is kept only while it is at most this far away.
    float attackrange = 5;
    /// A target farther than this from the home ground (the centre of the spawn
    /// region the walker belongs to, or else its starting point) is not taken up.
    /// 0: no limit.
    float leash = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("range", &BasicEnemyController::range, Range{0, 10000});
        f("attackrange", &BasicEnemyController::attackrange, Range{0, 10000});
        f("leash", &BasicEnemyController::leash, Range{0, 10000});
    }

    /// Fixes the wander centre, starts the wander cycle and turns damage numbers on.
    void Start() override;
    /// Steers towards the point (or the target).
    void Update() override;
    /// As PlayerController's, but nothing beyond the leash is taken up.
    void SetTarget(Player* pl) override;

    /// One wander cycle: a new point every 2 to 14 seconds, without rests.
    Routine rnd();
    /// A new point in the square of half-side `range` around the starting point,
    /// also while a target is held (the next frame takes the target's position again).
    void MoveRandom();
    /// (x, 0, z) with x and z uniform in [-range, range].
    Vec3 getRandom() const;

    const Vec3& wanderCentre() const { return startpos; }
    const Vec3& destination() const { return togo; }

  private:
    bool started_ = false;
    Vec3 startpos;
    Vec3 togo;
};

}  // namespace ew
