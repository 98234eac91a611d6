#pragma once

#include <cstdint>
#include <string_view>

#include "creatures/PlayerController.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace ew {

class Animator;
class Hitable;
class Rigidbody;

/// A monster. It wanders around the spot where it appeared, in legs of random
/// length and heading with random rests between them. Once given a target it
/// turns towards it, runs at it, stops within `range` and strikes every 2
/// seconds; it gives up when the target dies, gets more than 75 units away or is
/// more than 10 units above or below it while in range, and, with a `leash`, as
/// soon as the target is more than `leash` units from the monster's home ground
/// (the centre of its spawn region, or where it first stood), when it turns and
/// walks back to the spot it wanders around. It moves by setting its
/// rigid body's velocity in every physics step and turns its transform every
/// frame; after its own death it does neither.
///
/// Needs an Animator (parameters "isMoving", "Speed", "Attack") and a Rigidbody
/// on its own object, next to the monster's Player.
class MobController : public PlayerController {
    EW_COMPONENT(MobController, PlayerController)
  public:
    /// A label for designers; the behaviour neither reads nor writes it.
    enum class Status : std::int32_t { idle = 0, walking = 1, attacking = 2 };

    /// Stands further than 75 units away: the chase is given up.
    static constexpr float kGiveUpDistance = 75;
    /// In range but further than this (only with a designer's range above 70): given up.
    static constexpr float kInRangeGiveUpDistance = 70;
    /// More than this above or below while in range: given up.
    static constexpr float kGiveUpHeight = 10;
    /// Seconds that must pass, strictly, between two strikes.
    static constexpr float kStrikeInterval = 2;
    /// Added to the rigid body's vertical velocity in every physics step.
    static constexpr float kExtraFall = 2;

    Status status = Status::idle;
    /// Strike range and wander radius, in world units.
    float range = 10;
    /// How far from its home ground the monster follows a target: a target farther
    /// than this is not taken up, and a chase that gets there is given up for the
    /// way home. Home is the centre of the spawn region the monster belongs to (its
    /// parent), or else the spot where it first stood. 0: no limit.
    float leash = 0;
    /// Played at each strike; none: silent.
    AudioClipPtr attacksound;
    /// Played when the monster dies; none: silent.
    AudioClipPtr deadsfx;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("status", &MobController::status);
        f("range", &MobController::range, Range{0, 10000});
        f("leash", &MobController::leash, Range{0, 10000});
        f("attacksound", &MobController::attacksound);
        f("deadsfx", &MobController::deadsfx);
    }

    /// Finds the animator and rigid body, fixes the wander centre, starts the
    /// wander cycle and listens for the monster's own death.
    void Start() override;
    /// Back on after having been switched off: the walk animation goes on.
    void OnEnable() override;
    /// Turning towards the heading (or the target), while alive.
    void Update() override;
    /// Moving, chasing, striking and giving up, while alive.
    void FixedUpdate() override;

    /// As PlayerController's; the chase begins at the next physics step. A target
    /// beyond the leash is not taken up.
    void SetTarget(Player* dragon) override;

    /// One wander cycle: legs of 2 to 14 seconds, about 40 % of them followed by
    /// a rest of 5 to 9 seconds; it ends at the first leg that finds the monster dead.
    Routine rnd();
    /// Begin a wander leg (nothing while a target is held).
    void MoveRandom();
    /// (x, 0, z) with x and z uniform in [-range, range].
    Vec3 getRandom() const;
    /// The monster's own death: plays `deadsfx`.
    void Player_deadtrigger(Hitable* d);

    // --- the run-time state, for tests and tools ---
    float moveSpeed() const { return speed; }
    float turnRate() const { return turnspeed; }
    const Vec3& wanderCentre() const { return startpos; }
    const Vec3& destination() const { return togo; }
    const Quat& heading() const { return dir; }
    /// The game clock at the last strike (-1 before the first).
    float lastStrike() const { return timelattack; }
    /// Whether `p` stands beyond the leash (never without one).
    bool beyondLeash(const Player& p) const;
    /// The point the leash is measured from.
    Vec3 homeGround() const;

  private:
    Vec3 movingVelocity(const Rigidbody& body) const;
    /// The chase went too far from the den: drop the target and walk home.
    void goHome(Animator& a);

    Ref<Animator> anim;
    Ref<Rigidbody> rigid;
    float speed = 0;
    float turnspeed = 0;
    Vec3 startpos;
    Vec3 togo;
    Quat dir = Quat::identity();
    float timelattack = -1;
    bool started_ = false;
};

template <>
struct EnumNames<MobController::Status> {
    static constexpr std::string_view names[] = {"idle", "walking", "attacking"};
};

}  // namespace ew
