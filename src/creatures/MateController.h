#pragma once

#include <string>

#include "combat/Hitable.h"
#include "combat/MateLink.h"
#include "creatures/PlayerController.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class PlayerSkills;

/// A creature the human player can win over as a mate. Until it joins it writes
/// no controls and stands where it was placed, on the layer "Mate" where the
/// player's character offers it. Once joined (remembered in the store under
/// "mate" + the object's name, so it rejoins on its first frame in later runs) it
/// walks to a spot 3 units to the right of the player, and fights whatever last
/// hit the player with its own skills until that creature dies. It runs at what lies
/// ahead and creeps while it turns towards what lies to its side or behind it, and slows
/// as it nears its spot (measured over the ground), so that it reaches the spot rather than
/// circling it. It steers its own
/// character the way the player's input would: through its `v` and `h`.
class MateController : public PlayerController, public MateLink {
    EW_COMPONENT(MateController, PlayerController)
  public:
    /// Forward control while running to the spot or to the enemy (faster than full).
    static constexpr float kRunControl = 1.3f;
    /// Seconds that must pass, strictly, between two skill requests.
    static constexpr float kSkillInterval = 0.5f;
    /// The follow spot lies this far along the player's right axis.
    static constexpr float kSideOffset = 3;
    /// The player counts as nearly still below this forward control (the follow latch).
    static constexpr float kStillControl = 0.3f;

    /// The keeping distance, in world units.
    int mdist = 3;
    /// The mate has joined the player.
    bool didmate = false;
    /// The creature the mate fights; set when the player it follows is hit.
    Ref<Hitable> enemy;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("mdist", &MateController::mdist, Range{0, 1000});
        f("didmate", &MateController::didmate);
    }

    /// Finds the skill table and rejoins if the store says the mate joined before.
    void Start() override;
    /// Follow or fight, once joined.
    void Update() override;

    /// Join the human player: refused when already joined or when the player's level
    /// is below this creature's.
    void makemate() override;
    /// Attach to the human player's character: follow it, join its mates, leave "Mate".
    void mmate();

    void SetEnemy(Hitable* e) override { enemy = e; }
    bool hasMated() const override { return didmate; }
    Player* ownCharacter() const override { return player.get(); }

    /// The store key of this mate's joined flag: "mate" + the object's name.
    std::string storeKey() const;

    // --- the run-time state, for tests and tools ---
    Player* followed() const { return mate.get(); }
    PlayerSkills* skillTable() const;
    bool following() const { return foll; }
    float lastSkillRequest() const { return lattack; }

  protected:
    /// The walking step: towards the enemy, or to the spot at the player's right.
    void walk();
    /// The enemy if it still exists and lives; a dead one is let go (returns none).
    Hitable* liveEnemy();
    /// A skill drawn from [first, last) if more than kSkillInterval passed since the last.
    void requestSkill(int first, int last);
    /// The forward control for running towards a point at bearing `b`: kRunControl straight
    /// ahead, less the more the point lies to the side, a fifth of it from the side round
    /// to behind.
    static float runControl(float b);
    /// The share of a forward control kept for a point at bearing `b`: all of it straight
    /// ahead, less the more it lies to the side, a fifth from the side round to behind.
    static float turnShare(float b);
    /// The share of the run control left at distance `d` from the follow spot: all of it from
    /// twice `keep` out, less and less closer in.
    static float approachShare(float d, float keep);
    /// The bearing of a local point: atan2(x, z), in radians, positive to the right.
    static float bearing(const Vec3& local);

    Ref<Player> mate;
    Ref<PlayerSkills> skills;
    float lattack = 0;
    bool foll = false;
};

}  // namespace ew
