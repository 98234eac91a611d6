#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "skills/Skill.h"

namespace ew {

class Animator;
class Player;
class Rigidbody;

/// A fighting character's skill table, on its animated model next to the
/// Animator. A cast has two moments. The request (a "Skill_" button of the
/// human player, or a mate's MAttack) only starts the skill's animation: the
/// trigger "Attack" and the integer "Skill" = the skill's `Attack`. At the hit,
/// the animation's event `attack` pays the mana, rolls the damage and shoots a
/// ray or makes the skill's effect. The skill states are tagged "skill" and
/// carry testbehav, which holds `wskill` up while one plays: no request is
/// taken meanwhile. Mana is the only other limit.
///
/// Needs an Animator on its own object (parameters "Attack", trigger, and
/// "Skill", int) and a Player on this object or an ancestor; the character's
/// Rigidbody, on this object or an ancestor, names the attacker of every hit.
class PlayerSkills : public Component {
    EW_COMPONENT(PlayerSkills, Component)
  public:
    /// An instant skill's ray reaches this far.
    static constexpr float kRayLength = 15;

    /// The table in the designer's order; MAttack indexes it.
    std::vector<Skill> skills;
    /// Register the "Skill_" bindings: the human player's buttons.
    bool UI = true;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("skills", &PlayerSkills::skills);
        f("UI", &PlayerSkills::UI);
    }

    /// The first entry of each name, by name: the index in `skills`. Filled at
    /// creation; later entries of a name already present are not in it.
    std::map<std::string, std::size_t, std::less<>> skillsx;
    /// A skill animation is playing (raised and cleared by testbehav).
    bool wskill = false;
    /// The character whose mana pays and whose death blocks.
    Ref<Player> player;

    /// The animator's hash of the state tag "skill".
    static int skill();

    /// Finds the character, its body and the animator, reads the stored levels,
    /// places skills without `pos` on their bones and registers the bindings.
    void Awake() override;

    /// The action of "Skill_" + name for entry `index`: start the skill's
    /// animation if the character is alive, has the mana and plays no skill.
    void Cast(std::size_t index);
    /// A mate's request for entry `index`: as Cast, without the mana and death
    /// test (the hit checks the mana). An index outside the table does nothing.
    void MAttack(int index);
    /// The hit moment, from the skill animation's event. The argument is not
    /// used: the skill applied is the one last requested.
    void attack(std::string_view skill);

    /// The entry `name` names in skillsx, or nullptr.
    Skill* find(std::string_view name);
    /// The name of the skill last requested ("" before the first).
    const std::string& lskill() const { return lskill_; }

  private:
    bool playingSkill() const;
    void request(const Skill& s);
    void shootRay(const Skill& s, float damage);
    void makeEffect(const Skill& s, float damage);
    GameObject* attacker() const;

    Ref<Rigidbody> rigid_;
    Ref<Animator> anim_;
    std::string lskill_;
};

}  // namespace ew
