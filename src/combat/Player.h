#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "combat/Hitable.h"
#include "platform/core/Callback.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "ui/GValue.h"

namespace ew {

class GameObject;

/// The character of every creature that moves and fights: the player's own,
/// every monster and every mate. Adds control inputs, level, experience, stat
/// points and the values derived from them, mana regeneration, the mates and a
/// death that rewards the killer.
///
/// One character is the human player's: the one whose RegisterEvents has run
/// (its walking controller calls it at creation). Only that one loads and saves
/// its progress, gains levels and shows the game-over screen; monsters and
/// mates keep the values their templates were authored with.
class Player : public Hitable {
    EW_COMPONENT(Player, Hitable)
  public:
    /// Experience needed per level: leaving level L takes more than 148 × L.
    static constexpr int kExperiencePerLevel = 148;

    // The ranges the human player's progress is read in from the store, which a person may seed
    // by hand; a value outside reads as the nearest bound (with a warning). Within them the
    // derived stats fit an int: at the top level with the most points maxhp is about 1.6e9.
    /// The top level: no level is gained beyond it, experience keeps adding up.
    static constexpr int kMaxLevel = 250;
    /// "EXP" is read in 0 … this, and a gain stops there.
    static constexpr int kMaxExperience = 1'000'000'000;
    /// Spent ("hp", "mp", "agility", "defance") and unspent ("stats", "skill") points.
    static constexpr int kMaxPoints = 100'000;

    // --- controls, written every frame by whatever steers the character ---
    float v = 0;  ///< forward; 1 is full speed
    float h = 0;  ///< turn; positive turns right
    float p = 0;  ///< pitch, for the flight model

    int level = 1;
    /// Speed rating; for the human player derived from agility.
    int speed = 1;
    /// A monster's attack strength.
    int attack = 1;
    /// The human player's experience toward the next level; for a monster the
    /// base of the reward for killing it.
    int experience = 0;
    /// Mana regained per second.
    float MPRegenerate = 5;
    /// Names of the layers of the creatures this character attracts.
    std::vector<std::string> attractlayers;
    /// The mask made from `attractlayers` at creation.
    std::uint32_t attracktlayer = 0;
    /// The mates following this character: their controllers, each of which
    /// implements MateLink. Entries whose mate is gone read as none and are skipped.
    std::vector<Ref<Component>> mates;
    /// The mate candidate on offer through the mating button (its controller, a
    /// MateLink), or none.
    Ref<Component> tomate;

    /// Creatures killed by the human player's character since the game started (for the report).
    static int kills;
    /// Spent stat points by stat key, in the order hp, mp, agility, defance.
    /// The keys double as store keys; the human player's values mirror the store.
    std::vector<std::pair<std::string, int>> stats{
        {"hp", 1}, {"mp", 1}, {"agility", 1}, {"defance", 1}};

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("level", &Player::level, Range{1, 1000});
        f("speed", &Player::speed, Range{0, 1000});
        f("attack", &Player::attack, Range{0, 1000000});
        f("experience", &Player::experience, Range{0, 1000000});
        f("MPRegenerate", &Player::MPRegenerate, Range{0, 1000000});
        f("attractlayers", &Player::attractlayers);
    }

    // --- the character panel's hooks ---
    // The panel of the scene sets these in its first frame with itself as the
    // owner, so they fall silent when it goes; without a panel nothing is called.
    /// After UpdateStats: the health and mana bars take the new maxima.
    static Callback<void(Player&)> panelUpdateSliders;
    /// After a level gain: the level text and the experience bar's maximum.
    static Callback<void(Player&)> panelLevelGained;

    /// The creation step: makes `attracktlayer` from `attractlayers`.
    void Awake() override;
    /// Mana regeneration, then Move.
    void Update() override;
    /// Writes the preference store to disk.
    void OnApplicationQuit() override;

    /// Make this the human player's character: load level, experience and stat
    /// points from the store, derive the values, start at full health and mana,
    /// find the mating button and register the binding "mate".
    virtual void RegisterEvents();
    /// Recompute maxima, speed and mana regeneration from the stored stat points.
    void UpdateStats();
    /// Credit `e` experience to the human player's character (others ignore it);
    /// gains at most one level per call, none at kMaxLevel. Experience is held to
    /// 0 … kMaxExperience. Writes the store to disk.
    void AddExperience(int e);
    /// The experience that leaves the current level: more than 148 × level gains one.
    /// Held to the int range, whatever `level` holds.
    int levelThreshold() const;
    /// Damage as for any combatant, then every mate turns against the attacker
    /// (also when this character was already dead).
    void Hit(float val, GameObject* attacker) override;
    /// Reward the killer, play the death and, for the human player, show "gover".
    void OnDead(GameObject* attacker) override;
    /// Move forward by `v` (5 units a second at 1) and turn by `h` (60 degrees a second at 1).
    virtual void Move();
    virtual void Attack(GameObject* attacker) { (void)attacker; }
    /// Called on a level gain while `level` still holds the level being left.
    virtual void levelup() {}
    /// Make the creatures around this character notice it, then, while it has fewer
    /// than two mates, offer the first unmated candidate on the layer "Mate" near it.
    virtual void AttracktEnemy();
    /// The action of the binding "mate": hide the button and ask the candidate on
    /// offer to join (it refuses below its level); the offer is cleared either way.
    void mate(const std::vector<GValue>& args);

    /// The spent points of stat `key`, or nullptr for an unknown key.
    int* stat(std::string_view key);
    /// True once RegisterEvents has run: the human player's character.
    bool humanPlayer() const { return ui; }
    /// The mating button found by RegisterEvents.
    GameObject* btnmate() const { return btnmate_.get(); }

  protected:
    bool ui = false;

  private:
    /// The second half of AttracktEnemy: the mating offer.
    void offerMate();

    Ref<GameObject> btnmate_;
};

}  // namespace ew
