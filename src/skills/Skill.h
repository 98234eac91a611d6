#pragma once

#include <string>

#include "platform/anim/HumanBodyBones.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vec3.h"

namespace ew {

class GameObject;

/// One entry of a character's skill table (PlayerSkills): what a cast selects
/// in the animator, where it starts, what it costs and how hard it hits.
struct Skill {
    EW_STRUCT()
    /// Stored levels are read in 1 … this: the skill panel raises a level by one
    /// skill point, and a player holds at most Player::kMaxPoints of them.
    static constexpr int kMaxLevel = 100'001;

    /// The skill's key: the binding "Skill_" + name, the store key "sl" + name.
    std::string name;
    /// The animator integer "Skill" that selects this skill's animation.
    int Attack = 0;
    /// The skill's direction in the frame of `pos`.
    Vec3 axis = Vec3::forward();
    /// The effect made at the hit; none: an instant ray.
    Ref<GameObject> obj;
    /// Where the skill starts and what its effect hangs from; none: `bone`.
    Ref<GameObject> pos;
    /// The humanoid bone looked up when `pos` is not set.
    HumanBodyBones bone = HumanBodyBones::Head;
    /// The effect flies free, with the character's velocity.
    bool rigid = false;
    /// The effect is let go of `pos` once placed.
    bool unparent = false;
    /// Base damage.
    int multipler = 0;
    /// Mana cost factor.
    int rmp = 0;
    /// 1 or more; the human player's comes from the store.
    int level = 1;

    template <class F>
    static void Describe(F& f) {
        f("name", &Skill::name);
        f("Attack", &Skill::Attack);
        f("axis", &Skill::axis, Range{-1000, 1000});
        f("obj", &Skill::obj);
        f("pos", &Skill::pos);
        f("bone", &Skill::bone);
        f("rigid", &Skill::rigid);
        f("unparent", &Skill::unparent);
        // Within these the cost, rmp × (multipler + level), fits an int.
        f("multipler", &Skill::multipler, Range{0, 1'000'000});
        f("rmp", &Skill::rmp, Range{0, 1000});
        f("level", &Skill::level, Range{1, kMaxLevel});
    }

    /// The mana a cast takes: rmp × (multipler + level), held to the int range
    /// should code have set values beyond the designer ranges.
    int cost() const;
    /// The damage a hit rolls is uniform in [minDamage(), maxDamage()]:
    /// multipler + 1.5 × level to 1.5 × multipler + 1.5 × level.
    float minDamage() const;
    float maxDamage() const;
};

}  // namespace ew
